// ce_setup.h - the exports a package's setup library offers the device's installer.
//
// The installer loads the library, calls Install_Init before it copies the package's files and
// Install_Exit after; for removal Uninstall_Init before it deletes them and Uninstall_Exit after.
#pragma once

#include <windows.h>

#ifndef RC_INVOKED
typedef enum {
    codeINSTALL_INIT_CONTINUE = 0,
    codeINSTALL_INIT_CANCEL,
} codeINSTALL_INIT;

typedef enum {
    codeINSTALL_EXIT_DONE = 0,
    codeINSTALL_EXIT_UNINSTALL,
} codeINSTALL_EXIT;

typedef enum {
    codeUNINSTALL_INIT_CONTINUE = 0,
    codeUNINSTALL_INIT_CANCEL,
} codeUNINSTALL_INIT;

typedef enum {
    codeUNINSTALL_EXIT_DONE = 0,
} codeUNINSTALL_EXIT;

typedef codeINSTALL_INIT(WINAPI *pfnINSTALL_INIT)(HWND hwndParent, BOOL fFirstCall,
                                                   BOOL fPreviouslyInstalled,
                                                   LPCWSTR pszInstallDir);
typedef codeINSTALL_EXIT(WINAPI *pfnINSTALL_EXIT)(HWND hwndParent, LPCWSTR pszInstallDir,
                                                   WORD cFailedDirs, WORD cFailedFiles,
                                                   WORD cFailedRegKeys, WORD cFailedRegVals,
                                                   WORD cFailedShortcuts);
typedef codeUNINSTALL_INIT(WINAPI *pfnUNINSTALL_INIT)(HWND hwndParent, LPCWSTR pszInstallDir);
typedef codeUNINSTALL_EXIT(WINAPI *pfnUNINSTALL_EXIT)(HWND hwndParent);
#endif  // RC_INVOKED

#define szINSTALL_INIT TEXT("Install_Init")
#define szINSTALL_EXIT TEXT("Install_Exit")
#define szUNINSTALL_INIT TEXT("Uninstall_Init")
#define szUNINSTALL_EXIT TEXT("Uninstall_Exit")

// A setup library defines these with C linkage (SETUP_API marks them exported).
#define SETUP_API extern "C" __declspec(dllexport)
