// What Windows CE and the Pocket PC shell add to the Win32 API, for compiling the product
// against a desktop Win32 SDK (the mingw-w64 check in scripts/check-mingw.sh). The device build
// never sees this file: its SDK has all of it.
#pragma once

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#ifdef __cplusplus
extern "C" {
#endif

// ---- winbase.h: the entry function ------------------------------------------------------------
// CE's WinMain takes the command line as UTF-16, as the desktop's wWinMain does.
#define WinMain wWinMain

// ---- winuser.h --------------------------------------------------------------------------------
#define WS_EX_CAPTIONOKBTN 0x80000000L   // an OK button in the caption; tapping it sends IDOK
#define SYS_COLOR_INDEX_FLAG 0x40000000  // marks an argument of GetSysColor as an index
#define VK_OFF 0xDF                      // the power button

// ---- winbase.h: the extended power status -----------------------------------------------------
typedef struct _SYSTEM_POWER_STATUS_EX {
    BYTE ACLineStatus;
    BYTE BatteryFlag;
    BYTE BatteryLifePercent;
    BYTE Reserved1;
    DWORD BatteryLifeTime;
    DWORD BatteryFullLifeTime;
    BYTE Reserved2;
    BYTE BackupBatteryFlag;
    BYTE BackupBatteryLifePercent;
    BYTE Reserved3;
    DWORD BackupBatteryLifeTime;
    DWORD BackupBatteryFullLifeTime;
} SYSTEM_POWER_STATUS_EX, *PSYSTEM_POWER_STATUS_EX, *LPSYSTEM_POWER_STATUS_EX;

BOOL WINAPI GetSystemPowerStatusEx(PSYSTEM_POWER_STATUS_EX pstatus, BOOL fUpdate);

// ---- shellapi.h: CE's text shortcuts ----------------------------------------------------------
DWORD WINAPI SHCreateShortcut(LPWSTR szShortcut, LPWSTR szTarget);
BOOL WINAPI SHGetShortcutTarget(LPWSTR szShortcut, LPWSTR szTarget, int cbMax);

// ---- pkfuncs.h: the hardware control call -----------------------------------------------------
#define IOCTL_HAL_REBOOT 0x0101003C
BOOL KernelIoControl(DWORD dwIoControlCode, LPVOID lpInBuf, DWORD nInBufSize, LPVOID lpOutBuf,
                     DWORD nOutBufSize, LPDWORD lpBytesReturned);

// ---- aygshell.h: the Pocket PC shell ----------------------------------------------------------
BOOL WINAPI SHInitExtraControls(void);
#define WC_SIPPREF L"SIPPREF"

typedef struct tagSHINITDLGINFO {
    DWORD dwMask;
    HWND hDlg;
    DWORD dwFlags;
} SHINITDLGINFO, *PSHINITDLGINFO;
#define SHIDIM_FLAGS 0x0001
#define SHIDIF_DONEBUTTON 0x0001
#define SHIDIF_SIZEDLG 0x0002
#define SHIDIF_SIZEDLGFULLSCREEN 0x0004
#define SHIDIF_SIPDOWN 0x0008
#define SHIDIF_FULLSCREENNOMENUBAR 0x0010
BOOL WINAPI SHInitDialog(PSHINITDLGINFO pshidi);

typedef struct tagSHMENUBARINFO {
    DWORD cbSize;
    HWND hwndParent;
    DWORD dwFlags;
    UINT nToolBarId;
    HINSTANCE hInstRes;
    int nBmpId;
    int cBmpImages;
    HWND hwndMB;
    COLORREF clrBk;
} SHMENUBARINFO, *PSHMENUBARINFO;
#define SHCMBF_EMPTYBAR 0x0001
#define SHCMBF_HIDDEN 0x0002
#define SHCMBF_HIDESIPBUTTON 0x0004
BOOL WINAPI SHCreateMenuBar(SHMENUBARINFO* pmbi);

// ---- ce_setup.h: the exports of a setup library the CAB installer calls ----------------------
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

typedef codeINSTALL_INIT(WINAPI* pfnINSTALL_INIT)(HWND hwndParent, BOOL fFirstCall,
                                                  BOOL fPreviouslyInstalled, LPCWSTR pszInstallDir);
typedef codeINSTALL_EXIT(WINAPI* pfnINSTALL_EXIT)(HWND hwndParent, LPCWSTR pszInstallDir,
                                                  WORD cFailedDirs, WORD cFailedFiles,
                                                  WORD cFailedRegKeys, WORD cFailedRegVals,
                                                  WORD cFailedShortcuts);
typedef codeUNINSTALL_INIT(WINAPI* pfnUNINSTALL_INIT)(HWND hwndParent, LPCWSTR pszInstallDir);
typedef codeUNINSTALL_EXIT(WINAPI* pfnUNINSTALL_EXIT)(HWND hwndParent);

#define szINSTALL_INIT TEXT("Install_Init")
#define szINSTALL_EXIT TEXT("Install_Exit")
#define szUNINSTALL_INIT TEXT("Uninstall_Init")
#define szUNINSTALL_EXIT TEXT("Uninstall_Exit")

#ifdef __cplusplus
#define SETUP_API extern "C" __declspec(dllexport)
#else
#define SETUP_API __declspec(dllexport)
#endif

#ifdef __cplusplus
}
#endif
