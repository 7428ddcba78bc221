// Reminder: the alarm's pop-up, a modal dialog (class "Dialog") with the reminder's text and
// two buttons. Dismiss (IDOK, also what the shell's OK sends) ends the program with 0; Snooze
// ends it with 2, for the caller to show it again later. WM_CLOSE is Cancel: the dialog ends
// with 1. Ctrl+Q is nothing to a dialog and is ignored.
//
// The command line, when given, is the reminder's text.
#include <windows.h>

#include "resource.h"

namespace {

constexpr WCHAR kDefaultText[] = TEXT("Meeting in 15 minutes");
constexpr int kTextLimit = 128;
// The dialog's results, which are the program's exit codes.
constexpr INT_PTR kDismissed = 0, kCancelled = 1, kSnoozed = 2;

WCHAR g_text[kTextLimit];

INT_PTR CALLBACK ReminderProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_INITDIALOG:
        SetDlgItemTextW(dialog, IDC_REMINDER_TEXT, g_text);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wp)) {
        case IDOK:
            EndDialog(dialog, kDismissed);
            return TRUE;
        case IDC_SNOOZE:
            EndDialog(dialog, kSnoozed);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, kCancelled);
            return TRUE;
        }
        return FALSE;
    case WM_CLOSE:
        EndDialog(dialog, kCancelled);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int)
{
    lstrcpynW(g_text, commandLine && *commandLine ? commandLine : kDefaultText, kTextLimit);
    INT_PTR result = DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_REMINDER), nullptr,
                                     ReminderProc, 0);
    return result < 0 ? 3 : int(result);   // 3: the dialog could not be shown
}
