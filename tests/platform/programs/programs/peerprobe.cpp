// A device program for the peer programs' tests: it does to the peer programs what another
// program would, and reports what came back under HKEY_CURRENT_USER\Software\PeerProbe.
//
//   copydata WORD [DWDATA [CBDATA]]  sends WORD to the dictionary's quick-lookup window by
//                                    WM_COPYDATA (cbData defaults to the word with its NUL);
//                                    reports "CopyData": the answer, or 0xFFFFFFFF when there
//                                    is no such window
//   icons                            compares the icons the shell and the windows give for the
//                                    personal information program and the Phone; reports
//                                    "Icon.<name>" as a checksum of each icon's pixels (0: no
//                                    icon)
//   sip                              raises the input panel, as a program's input button
//                                    would, and keeps it up until the device stops
#include <windows.h>
#include <aygshell.h>
#include <shellapi.h>

#include <string.h>

namespace {

HKEY g_report;

void Report(LPCWSTR name, DWORD value)
{
    RegSetValueExW(g_report, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                   sizeof value);
}

const WCHAR* NextWord(const WCHAR* p, WCHAR* word, size_t size)
{
    while (*p == ' ') ++p;
    size_t n = 0;
    while (*p && *p != ' ') {
        if (n + 1 < size) word[n++] = *p;
        ++p;
    }
    word[n] = 0;
    return p;
}

int CopyData(const WCHAR* args)
{
    WCHAR word[128], dwData[16], cbData[16];
    args = NextWord(args, word, 128);
    args = NextWord(args, dwData, 16);
    NextWord(args, cbData, 16);
    COPYDATASTRUCT data = {};
    data.dwData = dwData[0] ? ULONG_PTR(wcstol(dwData, nullptr, 0)) : 0;
    data.cbData = cbData[0] ? DWORD(wcstol(cbData, nullptr, 0))
                            : DWORD((wcslen(word) + 1) * sizeof(WCHAR));
    // The data really is cbData bytes long: the word, then zeros.
    static BYTE buffer[65536];
    if (data.cbData > sizeof(buffer)) return 1;
    memcpy(buffer, word, (wcslen(word) + 1) * sizeof(WCHAR));
    data.lpData = buffer;
    HWND dictionary = FindWindowW(TEXT("WCE_VelmoraQuickLookup"), nullptr);
    DWORD answer = dictionary ? DWORD(SendMessageW(dictionary, WM_COPYDATA, 0,
                                                   reinterpret_cast<LPARAM>(&data)))
                              : 0xFFFFFFFF;
    Report(TEXT("CopyData"), answer);
    return 0;
}

// A checksum of what the icon draws over two backgrounds (so the mask counts too); 0 for none.
DWORD IconSum(HICON icon)
{
    if (!icon) return 0;
    const int size = GetSystemMetrics(SM_CXSMICON);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, size * 2, size);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT black = {0, 0, size, size}, white = {size, 0, size * 2, size};
    FillRect(dc, &black, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    FillRect(dc, &white, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawIconEx(dc, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
    DrawIconEx(dc, size, 0, icon, size, size, 0, nullptr, DI_NORMAL);
    DWORD sum = 2166136261u;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size * 2; ++x) sum = (sum ^ GetPixel(dc, x, y)) * 16777619u;
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return sum ? sum : 1;
}

DWORD ShellIconSum(const WCHAR* path)
{
    SHFILEINFO info = {};
    if (!SHGetFileInfo(path, 0, &info, sizeof(info), SHGFI_ICON | SHGFI_SMALLICON)) return 0;
    DWORD sum = IconSum(info.hIcon);
    DestroyIcon(info.hIcon);
    return sum;
}

DWORD WindowIconSum(const WCHAR* className)
{
    HWND hwnd = FindWindowW(className, nullptr);
    if (!hwnd) return 0;
    return IconSum(reinterpret_cast<HICON>(SendMessageW(hwnd, WM_GETICON, ICON_SMALL, 0)));
}

int Icons()
{
    Report(TEXT("Icon.poutlook.exe"), ShellIconSum(TEXT("\\Windows\\poutlook.exe")));
    Report(TEXT("Icon.addrbook.lnk"), ShellIconSum(TEXT("\\Windows\\addrbook.lnk")));
    Report(TEXT("Icon.calendar.lnk"), ShellIconSum(TEXT("\\Windows\\calendar.lnk")));
    Report(TEXT("Icon.cprog.exe"), ShellIconSum(TEXT("\\Windows\\cprog.exe")));
    Report(TEXT("Icon.Phone.lnk"), ShellIconSum(TEXT("\\Windows\\Start Menu\\Phone.lnk")));
    Report(TEXT("Icon.Contacts"), WindowIconSum(TEXT("Contacts")));
    Report(TEXT("Icon.Calendar"), WindowIconSum(TEXT("Calendar")));
    Report(TEXT("Icon.Tasks"), WindowIconSum(TEXT("Tasks")));
    return 0;
}

int RaiseInputPanel()
{
    if (!SHSipPreference(nullptr, SIP_UP)) return 1;
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    return 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPWSTR commandLine, int)
{
    DWORD disposition;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, TEXT("Software\\PeerProbe"), 0, nullptr, 0, 0,
                        nullptr, &g_report, &disposition) != ERROR_SUCCESS)
        return 1;
    WCHAR command[16];
    const WCHAR* args = NextWord(commandLine ? commandLine : TEXT(""), command, 16);
    int result = 2;
    if (wcscmp(command, TEXT("copydata")) == 0) result = CopyData(args);
    else if (wcscmp(command, TEXT("icons")) == 0) result = Icons();
    else if (wcscmp(command, TEXT("sip")) == 0) result = RaiseInputPanel();
    RegCloseKey(g_report);
    return result;
}
