// The auto-start shortcut's path. The setup library builds this file too, to remove the shortcut
// when the program is uninstalled, so it uses nothing of the program's state.
#include "settings/Settings.h"

#include "settings/SettingsConstants.h"

#include <shlobj.h>
#include <string.h>

BOOL StartupShortcutPath(LPWSTR path)
{
    static WCHAR ownPath[MAX_PATH];
    if (!path) path = ownPath;

    path[0] = 0;
    if (!SHGetSpecialFolderPath(nullptr, path, CSIDL_STARTUP, TRUE)) {
        path[0] = 0;
        return FALSE;
    }
    const size_t folderLength = wcslen(path);
    if (folderLength + wcslen(kStartupShortcutName) >= MAX_PATH) {
        path[0] = 0;
        return FALSE;
    }
    wcscpy(path + folderLength, kStartupShortcutName);
    return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}
