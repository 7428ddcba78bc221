// A setup library for the installer's tests. Each export appends its name to the "Calls" value
// of HKEY_CURRENT_USER\Software\InstallerTest and writes what it was given to "<export>" as
// text, so a test can read back the order of the calls and their arguments:
//
//   Install_Init    parent=installer first=1 previous=0 dir=\Program Files\X probe=absent
//   Install_Exit    parent=installer dir=\Program Files\X failed=0,0,0,0,0 probe=present
//   Uninstall_Init  parent=installer dir=\Program Files\X probe=present
//   Uninstall_Exit  parent=installer probe=absent
//
// parent is "installer" when the window handed in belongs to the calling process (the
// installer), "none" for no window, "other" otherwise; probe tells whether the file named by
// the "Probe" value exists at the time of the call, which shows whether files were copied
// before or after. An export named by the "Cancel" value returns 1 (cancel, or undo for
// Install_Exit) instead of 0.
#include <windows.h>
#include <ce_setup.h>

#include <string>

namespace {

constexpr WCHAR kKey[] = TEXT("Software\\InstallerTest");

std::u16string ReadText(HKEY key, LPCWSTR name)
{
    WCHAR buffer[1024] = {};
    DWORD size = sizeof(buffer) - sizeof(WCHAR), type = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
        return u"";
    return buffer;
}

void WriteText(HKEY key, LPCWSTR name, const std::u16string& text)
{
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   DWORD((text.size() + 1) * sizeof(WCHAR)));
}

std::u16string Number(unsigned value)
{
    std::u16string digits;
    do {
        digits.insert(digits.begin(), char16_t(u'0' + value % 10));
        value /= 10;
    } while (value);
    return digits;
}

std::u16string Parent(HWND hwnd)
{
    if (!hwnd) return u"none";
    DWORD pid = 0;
    if (IsWindow(hwnd) && GetWindowThreadProcessId(hwnd, &pid) && pid == GetCurrentProcessId())
        return u"installer";
    return u"other";
}

// Records the call; returns 1 when the test asked this export to refuse.
int Record(LPCWSTR name, const std::u16string& args)
{
    HKEY key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, 0, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return 0;
    std::u16string probe = ReadText(key, TEXT("Probe"));
    bool present = !probe.empty() && GetFileAttributesW(probe.c_str()) != INVALID_FILE_ATTRIBUTES;
    WriteText(key, name, args + u" probe=" + (present ? u"present" : u"absent"));
    std::u16string calls = ReadText(key, TEXT("Calls"));
    WriteText(key, TEXT("Calls"), calls.empty() ? std::u16string(name) : calls + u"," + name);
    bool cancel = ReadText(key, TEXT("Cancel")) == name;
    RegCloseKey(key);
    return cancel ? 1 : 0;
}

}  // namespace

extern "C" __declspec(dllexport) BOOL WINAPI DllMain(HANDLE, DWORD, LPVOID) { return TRUE; }

SETUP_API codeINSTALL_INIT Install_Init(HWND hwndParent, BOOL fFirstCall, BOOL fPreviouslyInstalled,
                                        LPCWSTR pszInstallDir)
{
    std::u16string args = u"parent=" + Parent(hwndParent) + u" first=" + Number(fFirstCall) +
                          u" previous=" + Number(fPreviouslyInstalled) + u" dir=" +
                          (pszInstallDir ? pszInstallDir : u"(null)");
    return Record(TEXT("Install_Init"), args) ? codeINSTALL_INIT_CANCEL : codeINSTALL_INIT_CONTINUE;
}

SETUP_API codeINSTALL_EXIT Install_Exit(HWND hwndParent, LPCWSTR pszInstallDir, WORD cFailedDirs,
                                        WORD cFailedFiles, WORD cFailedRegKeys, WORD cFailedRegVals,
                                        WORD cFailedShortcuts)
{
    std::u16string args =
        u"parent=" + Parent(hwndParent) + u" dir=" + (pszInstallDir ? pszInstallDir : u"(null)") +
        u" failed=" + Number(cFailedDirs) + u"," + Number(cFailedFiles) + u"," +
        Number(cFailedRegKeys) + u"," + Number(cFailedRegVals) + u"," + Number(cFailedShortcuts);
    return Record(TEXT("Install_Exit"), args) ? codeINSTALL_EXIT_UNINSTALL : codeINSTALL_EXIT_DONE;
}

SETUP_API codeUNINSTALL_INIT Uninstall_Init(HWND hwndParent, LPCWSTR pszInstallDir)
{
    std::u16string args =
        u"parent=" + Parent(hwndParent) + u" dir=" + (pszInstallDir ? pszInstallDir : u"(null)");
    return Record(TEXT("Uninstall_Init"), args) ? codeUNINSTALL_INIT_CANCEL
                                                : codeUNINSTALL_INIT_CONTINUE;
}

SETUP_API codeUNINSTALL_EXIT Uninstall_Exit(HWND hwndParent)
{
    Record(TEXT("Uninstall_Exit"), u"parent=" + Parent(hwndParent));
    return codeUNINSTALL_EXIT_DONE;
}
