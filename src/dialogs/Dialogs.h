// The settings and About dialogs. Both fill the screen in the Pocket PC manner, and only one of
// them is open at a time: asking for either while one is open brings the open one forward.
#pragma once

#include <windows.h>

// Opens the Settings dialog, or brings the open dialog forward. On OK the edited settings are
// applied and saved; the auto-start shortcut has been made or removed already.
void ShowSettingsDialog();
// Opens the About dialog, or brings the open dialog forward.
void ShowAboutDialog();

// The Pocket PC set-up of both dialogs: Done button, full screen, input panel down, empty menu
// bar, brought to the foreground.
void InitFullScreenDialog(HWND dialog);

// Both return TRUE for WM_INITDIALOG and FALSE for everything else.
INT_PTR CALLBACK SettingsDialogProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);
INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);

// What both Show operations share: brings the open dialog forward and returns -1 if there is
// one; otherwise runs the program's dialog template modally, without an owner, and returns its
// result, or -1 when the template cannot be found or loaded.
INT_PTR RunProgramDialog(WORD templateId, DLGPROC proc);
// Each dialog procedure records its dialog on WM_INITDIALOG and forgets it on WM_DESTROY.
void SetOpenDialog(HWND dialog);
void ForgetOpenDialog(HWND dialog);
