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

// ---- ShellExecuteEx -----------------------------------------------------------------------------
#ifndef RC_INVOKED
typedef struct _SHELLEXECUTEINFOW {
    DWORD cbSize;
    ULONG fMask;
    HWND hwnd;
    LPCWSTR lpVerb;
    LPCWSTR lpFile;
    LPCWSTR lpParameters;
    LPCWSTR lpDirectory;
    int nShow;
    HINSTANCE hInstApp;
    LPVOID lpIDList;
    LPCWSTR lpClass;
    HKEY hkeyClass;
    DWORD dwHotKey;
    HANDLE hIcon;
    HANDLE hProcess;
} SHELLEXECUTEINFOW, *LPSHELLEXECUTEINFOW;
typedef SHELLEXECUTEINFOW SHELLEXECUTEINFO, *LPSHELLEXECUTEINFO;
#endif  // RC_INVOKED

#define SEE_MASK_CLASSNAME 0x00000001
#define SEE_MASK_CLASSKEY 0x00000003
#define SEE_MASK_IDLIST 0x00000004
#define SEE_MASK_NOCLOSEPROCESS 0x00000040
#define SEE_MASK_CONNECTNETDRV 0x00000080
#define SEE_MASK_FLAG_DDEWAIT 0x00000100
#define SEE_MASK_DOENVSUBST 0x00000200
#define SEE_MASK_FLAG_NO_UI 0x00000400

#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_NOASSOC 31

// Opens lpFile: runs a program, follows a shortcut to its target, or opens a document with
// the command HKEY_CLASSES_ROOT gives its extension's class for the verb ("open" when lpVerb is
// NULL): HKCR\.ext = class, HKCR\class\Shell\verb\Command = a command line in which %1 stands for
// the document. lpParameters go to a program (or a shortcut's) after its own arguments. On
// failure hInstApp holds an SE_ERR_ code and the last error is set (ERROR_NO_ASSOCIATION when
// nothing opens that kind of file).
#ifndef RC_INVOKED
SHSTDAPI BOOL WINAPI ShellExecuteEx(LPSHELLEXECUTEINFOW lpExecInfo);
#endif  // RC_INVOKED
#define ShellExecuteExW ShellExecuteEx
