#include "settings/AppFlags.h"

#include "settings/SettingsConstants.h"
#include "shell/AppState.h"
#include "tasks/TaskList.h"

BOOL BuildKeyText(HWND window, LPCWSTR title, WCHAR keyText[kKeyTextChars])
{
    keyText[0] = 0;
    if (title) lstrcpynW(keyText, title, kTaskTitleChars);
    const int used = lstrlenW(keyText);
    return TaskList::GetWindowModulePath(window, keyText + used, kKeyTextChars - used);
}

LPCWSTR AppFlagsValueName(LPCWSTR keyText)
{
    // A weighted sum of the lower-cased characters, modulo 2^32; the first character weighs 0.
    DWORD sum = 0;
    if (keyText) {
        for (DWORD i = 0; keyText[i]; ++i) {
            const DWORD c = WORD(towlower(keyText[i]));
            sum += i * (c * (c - 7) + 1);
        }
    }
    wsprintfW(AppState.valueName, TEXT("CP%d"), int(sum));
    return AppState.valueName;
}

AppFlags ReadAppFlags(LPCWSTR keyText)
{
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kProgramKey, 0, 0, &key) != ERROR_SUCCESS) return 0;
    AppFlags flags = 0;
    DWORD size = sizeof(flags);
    // A value that is not a 4-byte word leaves no marks rather than whatever a failed read left.
    if (RegQueryValueExW(key, AppFlagsValueName(keyText), nullptr, nullptr,
                         reinterpret_cast<BYTE*>(&flags), &size) != ERROR_SUCCESS)
        flags = 0;
    RegCloseKey(key);
    return flags;
}

void WriteAppFlags(LPCWSTR keyText, AppFlags flags)
{
    HKEY key;
    if (flags) {
        DWORD disposition;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, kProgramKey, 0, nullptr, 0, 0, nullptr, &key,
                            &disposition) != ERROR_SUCCESS)
            return;
        RegSetValueExW(key, AppFlagsValueName(keyText), 0, REG_DWORD,
                       reinterpret_cast<const BYTE*>(&flags), sizeof(flags));
    } else {
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kProgramKey, 0, 0, &key) != ERROR_SUCCESS) return;
        RegDeleteValueW(key, AppFlagsValueName(keyText));
    }
    RegCloseKey(key);
}

AppFlags AppFlagsFilter(HWND window, LPCWSTR title)
{
    // Without a path the program is looked up under its title alone.
    WCHAR keyText[kKeyTextChars];
    BuildKeyText(window, title, keyText);
    return ReadAppFlags(keyText);
}
