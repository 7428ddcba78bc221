#include "settings/Settings.h"

#include "shell/AppState.h"

#include <shellapi.h>
#include <string.h>

void SetAutoStart(BOOL flag)
{
    WCHAR shortcut[MAX_PATH];
    const BOOL exists = StartupShortcutPath(shortcut);

    if (flag && !exists) {
        if (!shortcut[0]) return;   // no startup folder to put it in

        WCHAR module[MAX_PATH];
        DWORD length = GetModuleFileNameW(AppState.instance, module, MAX_PATH);
        // The quoted target must fit in MAX_PATH with its terminator; a cut path would name
        // another file.
        if (length == 0 || length > MAX_PATH - 3) return;

        // Quoted, so that a path with spaces starts the program.
        WCHAR target[MAX_PATH];
        target[0] = TEXT('"');
        memcpy(target + 1, module, length * sizeof(WCHAR));
        target[length + 1] = TEXT('"');
        target[length + 2] = 0;
        SHCreateShortcut(shortcut, target);
    } else if (!flag && exists) {
        DeleteFileW(shortcut);
    }
}
