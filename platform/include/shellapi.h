// shellapi.h - shell services: file icons and names, shortcuts, launching, tray icons.
#pragma once

#include "winuser.h"

// ---- SHGetFileInfo ------------------------------------------------------------------------------
#ifndef RC_INVOKED
typedef struct _SHFILEINFOW {
    HICON hIcon;  // the caller destroys it with DestroyIcon
    int iIcon;
    DWORD dwAttributes;
    WCHAR szDisplayName[MAX_PATH];
    WCHAR szTypeName[80];
} SHFILEINFOW, *LPSHFILEINFOW;
typedef SHFILEINFOW SHFILEINFO, *LPSHFILEINFO;
#endif  // RC_INVOKED

#define SHGFI_LARGEICON 0x000000000
#define SHGFI_SMALLICON 0x000000001
#define SHGFI_OPENICON 0x000000002
#define SHGFI_SHELLICONSIZE 0x000000004
#define SHGFI_PIDL 0x000000008
#define SHGFI_USEFILEATTRIBUTES 0x000000010
#define SHGFI_ICON 0x000000100
#define SHGFI_DISPLAYNAME 0x000000200
#define SHGFI_TYPENAME 0x000000400
#define SHGFI_ATTRIBUTES 0x000000800
#define SHGFI_ICONLOCATION 0x000001000
#define SHGFI_EXETYPE 0x000002000
#define SHGFI_SYSICONINDEX 0x000004000
#define SHGFI_LINKOVERLAY 0x000008000
#define SHGFI_SELECTED 0x000010000

// For an executable: its own small or large icon; for a shortcut: its target's.
#ifndef RC_INVOKED
SHSTDAPI DWORD_PTR WINAPI SHGetFileInfo(LPCWSTR pszPath, DWORD dwFileAttributes,
                                        SHFILEINFOW *psfi, UINT cbFileInfo, UINT uFlags);
#endif  // RC_INVOKED
#define SHGetFileInfoW SHGetFileInfo

// ---- Shortcuts (CE's text .lnk files: the target's length, '#', the target) ---------------------
// Returns nonzero on success.
#ifndef RC_INVOKED
SHSTDAPI DWORD WINAPI SHCreateShortcut(LPWSTR szShortcut, LPWSTR szTarget);
// cbMax is the size of szTarget in characters.
SHSTDAPI BOOL WINAPI SHGetShortcutTarget(LPWSTR szShortcut, LPWSTR szTarget, int cbMax);
#endif  // RC_INVOKED
#define SHCreateShortcutW SHCreateShortcut
#define SHGetShortcutTargetW SHGetShortcutTarget

