#include "dialogs/Dialogs.h"

#include "shell/AppState.h"

#include <aygshell.h>

void InitFullScreenDialog(HWND dialog)
{
    SHINITDLGINFO init;
    init.dwMask = SHIDIM_FLAGS;
    init.hDlg = dialog;
    init.dwFlags = SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN;
    SHInitDialog(&init);

    SHMENUBARINFO menuBar = {};
    menuBar.cbSize = sizeof(menuBar);
    menuBar.hwndParent = dialog;
    menuBar.dwFlags = SHCMBF_EMPTYBAR;
    menuBar.nToolBarId = 0;
    menuBar.hInstRes = AppState.instance;
    menuBar.nBmpId = 0;
    menuBar.cBmpImages = 0;
    SHCreateMenuBar(&menuBar);

    SetForegroundWindow(dialog);
}

INT_PTR RunProgramDialog(WORD templateId, DLGPROC proc)
{
    if (AppState.openDialog) {
        SetForegroundWindow(AppState.openDialog);
        return -1;
    }
    HRSRC found = FindResourceW(AppState.instance, MAKEINTRESOURCEW(templateId), RT_DIALOG);
    if (!found) return -1;
    HGLOBAL loaded = LoadResource(AppState.instance, found);
    if (!loaded) return -1;
    const DLGTEMPLATE* dialogTemplate = static_cast<const DLGTEMPLATE*>(LockResource(loaded));
    if (!dialogTemplate) return -1;
    return DialogBoxIndirectParamW(AppState.instance, dialogTemplate, nullptr, proc, 0);
}

void SetOpenDialog(HWND dialog)
{
    AppState.openDialog = dialog;
}

void ForgetOpenDialog(HWND dialog)
{
    if (AppState.openDialog == dialog) AppState.openDialog = nullptr;
}
