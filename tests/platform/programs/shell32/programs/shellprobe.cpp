// A device program for the shell's scenario tests: "FLAGS PATH" calls SHGetFileInfo on PATH
// with FLAGS (hexadecimal) and reports under HKEY_CURRENT_USER\Software\ShellProbe: Result,
// the icon's Width and Height, its Pixel at a quarter of its size (0x00BBGGRR) and the
// DisplayName. The exit code is the result. "execute VERB PATH" calls ShellExecuteEx and
// reports Result, Error and InstApp. "again FLAGS PATH" asks twice (First, FirstError, Again,
// AgainError), sets Waiting, waits for a value Go, then asks a third time as "FLAGS PATH" does,
// with its Error.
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
    const bool again = wcsncmp(commandLine, TEXT("again "), 6) == 0;
    LPWSTR path = nullptr;
    UINT flags = UINT(wcstoul(again ? commandLine + 6 : commandLine, &path, 16));
    while (*path == ' ') ++path;
    SHFILEINFO info = {};
    if (again) {
        const LPCWSTR names[][2] = {{TEXT("First"), TEXT("FirstError")},
                                    {TEXT("Again"), TEXT("AgainError")}};
        for (const auto& name : names) {
            DWORD_PTR earlier = SHGetFileInfo(path, 0, &info, sizeof info, flags);
            Report(name[0], DWORD(earlier));
            Report(name[1], earlier ? 0 : GetLastError());
            if (earlier && (flags & SHGFI_ICON)) DestroyIcon(info.hIcon);
        }
        Report(TEXT("Waiting"), 1);
        DWORD go = 0, size = sizeof go;
        while (RegQueryValueExW(g_report, TEXT("Go"), nullptr, nullptr,
                                reinterpret_cast<BYTE*>(&go), &size) != ERROR_SUCCESS) {
            size = sizeof go;
            Sleep(100);
        }
    }
    DWORD_PTR result = SHGetFileInfo(path, 0, &info, sizeof info, flags);
    Report(TEXT("Result"), DWORD(result));
    Report(TEXT("Error"), result ? 0 : GetLastError());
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
