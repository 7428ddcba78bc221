// aygshell.h - the Pocket PC shell helpers: dialogs, menu bars, full screen, the input panel and
// tap-and-hold gestures.
#pragma once

#include <windows.h>

#include "shellapi.h"
#include "shlobj.h"

// ---- Extra controls -----------------------------------------------------------------------------
// Registers the Pocket PC controls, among them "SIPPREF" (a dialog control that raises the input
// panel when an edit control gets the focus).
#ifndef RC_INVOKED
SHSTDAPI BOOL WINAPI SHInitExtraControls(void);
#endif  // RC_INVOKED
#define WC_SIPPREF TEXT("SIPPREF")

// ---- Dialogs ------------------------------------------------------------------------------------
#ifndef RC_INVOKED
typedef struct tagSHINITDLGINFO {
    DWORD dwMask;
    HWND hDlg;
    DWORD dwFlags;
} SHINITDLGINFO, *PSHINITDLGINFO;
#endif  // RC_INVOKED

#define SHIDIM_FLAGS 0x0001

#define SHIDIF_DONEBUTTON 0x0001  // the caption "ok" button (WS_EX_CAPTIONOKBTN)
#define SHIDIF_SIZEDLG 0x0002
#define SHIDIF_SIZEDLGFULLSCREEN 0x0004
#define SHIDIF_SIPDOWN 0x0008
#define SHIDIF_FULLSCREENNOMENUBAR 0x0010
#define SHIDIF_EMPTYMENU 0x0020
#define SHIDIF_WANTSCROLLBAR 0x0040
#define SHIDIF_CANCELBUTTON 0x0080

#ifndef RC_INVOKED
SHSTDAPI BOOL WINAPI SHInitDialog(PSHINITDLGINFO pshidi);
#endif  // RC_INVOKED

#define SHDB_SHOW 0x0001
#define SHDB_HIDE 0x0002
#define SHDB_SHOWCANCEL 0x0004
#ifndef RC_INVOKED
SHSTDAPI BOOL WINAPI SHDoneButton(HWND hwndRequester, DWORD dwState);

// ---- Menu bars ----------------------------------------------------------------------------------
typedef struct tagSHMENUBARINFO {
    DWORD cbSize;
    HWND hwndParent;
    DWORD dwFlags;
    UINT nToolBarId;
    HINSTANCE hInstRes;
    int nBmpId;
    int cBmpImages;
    HWND hwndMB;  // out: the menu bar window
    COLORREF clrBk;
} SHMENUBARINFO, *PSHMENUBARINFO;
#endif  // RC_INVOKED

#define SHCMBF_EMPTYBAR 0x0001
#define SHCMBF_HIDDEN 0x0002
#define SHCMBF_HIDESIPBUTTON 0x0004
#define SHCMBF_COLORBK 0x0008
#define SHCMBF_HMENU 0x0010

#define SHCMBM_SETSUBMENU (WM_USER + 400)
#define SHCMBM_GETSUBMENU (WM_USER + 401)
#define SHCMBM_GETMENU (WM_USER + 402)
#define SHCMBM_OVERRIDEKEY (WM_USER + 403)

#ifndef RC_INVOKED
SHSTDAPI BOOL WINAPI SHCreateMenuBar(SHMENUBARINFO *pmbi);
SHSTDAPI HWND WINAPI SHFindMenuBar(HWND hwnd);
#endif  // RC_INVOKED

// ---- Full screen --------------------------------------------------------------------------------
#define SHFS_SHOWTASKBAR 0x0001
#define SHFS_HIDETASKBAR 0x0002
#define SHFS_SHOWSIPBUTTON 0x0004
#define SHFS_HIDESIPBUTTON 0x0008
#define SHFS_SHOWSTARTICON 0x0010
#define SHFS_HIDESTARTICON 0x0020

#ifndef RC_INVOKED
SHSTDAPI BOOL WINAPI SHFullScreen(HWND hwndRequester, DWORD dwState);

// ---- The input panel ----------------------------------------------------------------------------
typedef enum tagSIPSTATE {
    SIP_UP = 0,
    SIP_DOWN,
    SIP_FORCEDOWN,
    SIP_UNCHANGED,
    SIP_INPUTDIALOG,
} SIPSTATE;

SHSTDAPI BOOL WINAPI SHSipPreference(HWND hwnd, SIPSTATE st);

// Keeps the input panel state of a window across activation and setting changes.
typedef struct tagSHACTIVATEINFO {
    DWORD cbSize;
    HWND hwndLastFocus;
    UINT fSipUp : 1;
    UINT fSipOnDeactivation : 1;
    UINT fActive : 1;
    UINT fReserved : 29;
} SHACTIVATEINFO, *PSHACTIVATEINFO;
#endif  // RC_INVOKED

#define SHA_INPUTDIALOG 0x00000001

#ifndef RC_INVOKED
SHSTDAPI BOOL WINAPI SHHandleWMActivate(HWND hwnd, WPARAM wParam, LPARAM lParam,
                                        SHACTIVATEINFO *psai, DWORD dwFlags);
SHSTDAPI BOOL WINAPI SHHandleWMSettingChange(HWND hwnd, WPARAM wParam, LPARAM lParam,
                                             SHACTIVATEINFO *psai);

// ---- Tap and hold -------------------------------------------------------------------------------
typedef struct tagSHRGI {
    DWORD cbSize;
    HWND hwndClient;
    POINT ptDown;  // client coordinates of the stylus-down point
    DWORD dwFlags;
} SHRGINFO, *PSHRGINFO;
#endif  // RC_INVOKED

#define SHRG_RETURNCMD 0x00000001
#define SHRG_NOTIFYPARENT 0x00000002
#define SHRG_LONGDELAY 0x00000008
#define SHRG_NOANIMATION 0x00000010

#define GN_CONTEXTMENU 1000

#ifndef RC_INVOKED
typedef struct tagNMRGINFO {
    NMHDR hdr;
    POINT ptAction;
    DWORD dwItemSpec;
} NMRGINFO, *PNMRGINFO;

// With SHRG_RETURNCMD: GN_CONTEXTMENU when the stylus was held, else 0.
SHSTDAPI DWORD WINAPI SHRecognizeGesture(SHRGINFO *shrg);
#endif  // RC_INVOKED
