// A device program for the shell's scenario tests: "FLAGS PATH" calls SHGetFileInfo on PATH
// with FLAGS (hexadecimal) and reports under HKEY_CURRENT_USER\Software\ShellProbe: Result,
// the icon's Width and Height, its Pixel at a quarter of its size (0x00BBGGRR) and the
// DisplayName. The exit code is the result. "execute VERB PATH" calls ShellExecuteEx and
// reports Result, Error and InstApp.
#include <windows.h>
#include <shellapi.h>

namespace {

HKEY g_report;

void Report(LPCWSTR name, DWORD value)
{
    RegSetValueExW(g_report, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                   sizeof value);
}

void ReportIcon(HICON icon)
{
    ICONINFO info = {};
    if (!GetIconInfo(icon, &info)) return;
    BITMAP bm = {};
    GetObjectW(info.hbmColor, sizeof bm, &bm);
    Report(TEXT("Width"), DWORD(bm.bmWidth));
    Report(TEXT("Height"), DWORD(bm.bmHeight));
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, info.hbmColor);
    Report(TEXT("Pixel"), GetPixel(dc, bm.bmWidth / 4, bm.bmHeight / 4));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPWSTR commandLine, int)
{
    RegCreateKeyExW(HKEY_CURRENT_USER, TEXT("Software\\ShellProbe"), 0, nullptr, 0, 0, nullptr,
                    &g_report, nullptr);
    if (wcsncmp(commandLine, TEXT("execute "), 8) == 0) {
        WCHAR verb[16] = {};
        LPWSTR rest = commandLine + 8;
        int n = 0;
        while (*rest && *rest != ' ' && n < 15) verb[n++] = *rest++;
        while (*rest == ' ') ++rest;
        SHELLEXECUTEINFO info = {};
        info.cbSize = sizeof info;
        info.lpVerb = verb;
        info.lpFile = rest;
        info.nShow = SW_SHOW;
        BOOL ok = ShellExecuteEx(&info);
        Report(TEXT("Result"), DWORD(ok));
        Report(TEXT("Error"), ok ? 0 : GetLastError());
        Report(TEXT("InstApp"), DWORD(reinterpret_cast<INT_PTR>(info.hInstApp)));
        RegCloseKey(g_report);
        return 0;
    }
    LPWSTR path = nullptr;
    UINT flags = UINT(wcstoul(commandLine, &path, 16));
    while (*path == ' ') ++path;
    SHFILEINFO info = {};
    DWORD_PTR result = SHGetFileInfo(path, 0, &info, sizeof info, flags);
    Report(TEXT("Result"), DWORD(result));
    if (result && (flags & SHGFI_ICON)) {
        ReportIcon(info.hIcon);
        DestroyIcon(info.hIcon);
    }
    if (result && (flags & SHGFI_DISPLAYNAME))
        RegSetValueExW(g_report, TEXT("DisplayName"), 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(info.szDisplayName),
                       DWORD((wcslen(info.szDisplayName) + 1) * sizeof(WCHAR)));
    RegCloseKey(g_report);
    return int(result);
}
