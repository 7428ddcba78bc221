// The About dialog: the program's icon and its name, version, maker and web address, all in
// the dialog template.
#include "dialogs/Dialogs.h"

#include "resources/resource.h"

void ShowAboutDialog()
{
    RunProgramDialog(IDD_ABOUT, AboutDialogProc);
}

INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT msg, WPARAM wp, LPARAM)
{
    switch (msg) {
    case WM_INITDIALOG:
        InitFullScreenDialog(dialog);
        SetOpenDialog(dialog);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) EndDialog(dialog, LOWORD(wp));
        return FALSE;
    case WM_DESTROY:
        ForgetOpenDialog(dialog);
        return FALSE;
    }
    return FALSE;
}
