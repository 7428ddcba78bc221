// The Settings dialog: edits the live settings record and the auto-start shortcut.
#include "dialogs/Dialogs.h"

#include "resources/resource.h"
#include "settings/Settings.h"
#include "shell/AppState.h"

#include <aygshell.h>
#include <stdlib.h>

namespace {

const WCHAR* const kActionItems[] = {
    TEXT("Hide/Minimize Active Window"),
    TEXT("Close Active Window"),
};
const int kCloseItem = 1;

// By index, the taskBarMode they stand for.
const WCHAR* const kModeItems[] = {
    TEXT("Cover Full Title Bar"),
    TEXT("Show Clock and Volumn Icon"),
    TEXT("Show Clock and 2 Icons"),
    TEXT("Show Clock and 3 Icons"),
    TEXT("Show Clock and 4 Icons"),
};

const int kDelayDigits = 4;
const LONG kLongestDelay = 9999;

const COLORREF kHeaderTextColour = RGB(0, 0, 156);

void AddItems(HWND dialog, int id, const WCHAR* const* items, int count, int selected)
{
    for (int i = 0; i < count; ++i)
        SendDlgItemMessageW(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(items[i]));
    SendDlgItemMessageW(dialog, id, CB_SETCURSEL, selected, 0);
}

void SetCheck(HWND dialog, int id, BOOL checked)
{
    SendDlgItemMessageW(dialog, id, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

BOOL IsChecked(HWND dialog, int id)
{
    return SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

BOOL OnInitDialog(HWND dialog)
{
    InitFullScreenDialog(dialog);

    const SettingsRecord& settings = AppState.settings;
    AddItems(dialog, IDC_SMART_BUTTON_ACTION, kActionItems, 2,
             settings.smartButtonAction == 0 ? kCloseItem : 0);
    SetCheck(dialog, IDC_AUTO_START, StartupShortcutPath(nullptr));
    SetCheck(dialog, IDC_BATTERY_STATUS, settings.batteryShown != 0);
    SetCheck(dialog, IDC_SHOW_TASK_BAR_ON_START, settings.showTaskBarOnStart != 0);
    AddItems(dialog, IDC_TASK_BAR_MODE, kModeItems, 5, settings.taskBarMode);

    WCHAR delay[16];
    wsprintfW(delay, TEXT("%d"), static_cast<int>(settings.holdDelay));
    SetDlgItemTextW(dialog, IDC_HOLD_DELAY, delay);
    SendDlgItemMessageW(dialog, IDC_HOLD_DELAY, EM_LIMITTEXT, kDelayDigits, 0);

    // Lets the input panel rise while the delay field has the focus.
    CreateWindowExW(0, WC_SIPPREF, TEXT(""), WS_CHILD, -10, -10, 5, 5, dialog, nullptr,
                    AppState.instance, nullptr);

    SetOpenDialog(dialog);
    return TRUE;
}

// Fields are written into the live record in this order; applying and saving come after the
// dialog has closed.
void StoreSettings(HWND dialog)
{
    SettingsRecord& settings = AppState.settings;
    settings.smartButtonAction =
        SendDlgItemMessageW(dialog, IDC_SMART_BUTTON_ACTION, CB_GETCURSEL, 0, 0) == kCloseItem
            ? 0 : 1;
    SetAutoStart(IsChecked(dialog, IDC_AUTO_START));
    settings.batteryShown = IsChecked(dialog, IDC_BATTERY_STATUS) ? 1 : 0;
    settings.showTaskBarOnStart = IsChecked(dialog, IDC_SHOW_TASK_BAR_ON_START) ? 1 : 0;

    // A stored mode the list does not have leaves the list without a selection: keep it.
    LRESULT mode = SendDlgItemMessageW(dialog, IDC_TASK_BAR_MODE, CB_GETCURSEL, 0, 0);
    if (mode != CB_ERR) settings.taskBarMode = static_cast<LONG>(mode);

    // The whole field, not its first four characters: a longer text is a stored value that was
    // never typed here, and a cut of it would change the delay behind the user's back.
    WCHAR text[16];
    text[0] = 0;
    GetDlgItemTextW(dialog, IDC_HOLD_DELAY, text, 16);
    LONG delay = _wtol(text);
    if (delay >= 1 && delay <= kLongestDelay) settings.holdDelay = delay;
}

void PaintHeader(HWND dialog)
{
    const int s = AppState.displayScale;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(dialog, &ps);
    const int screenWidth = GetDeviceCaps(dc, HORZRES);

    LOGFONTW face = {};
    face.lfHeight = 18 * s;
    face.lfWeight = FW_BOLD;
    face.lfCharSet = DEFAULT_CHARSET;
    lstrcpyW(face.lfFaceName, TEXT("Tahoma"));
    HFONT font = CreateFontIndirectW(&face);
    HGDIOBJ previousFont = SelectObject(dc, font);
    SetTextColor(dc, kHeaderTextColour);
    RECT band = {8 * s, 0, screenWidth, 24 * s};
    DrawTextW(dc, TEXT("Deft Knob Settings"), -1, &band, DT_SINGLELINE | DT_VCENTER);
    SelectObject(dc, previousFont);
    DeleteObject(font);

    // A one-pixel black line under the header, across the whole screen.
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ previousPen = SelectObject(dc, pen);
    Rectangle(dc, 0, 24 * s, screenWidth, 24 * s + 1);
    SelectObject(dc, previousPen);
    DeleteObject(pen);

    EndPaint(dialog, &ps);
}

void OnCommand(HWND dialog, WORD id)
{
    switch (id) {
    case IDOK:              // the OK button, or Done in the title bar
        StoreSettings(dialog);
        EndDialog(dialog, IDOK);
        break;
    case IDCANCEL:
        EndDialog(dialog, IDCANCEL);
        break;
    }
}

}  // namespace

void ShowSettingsDialog()
{
    if (RunProgramDialog(IDD_SETTINGS, SettingsDialogProc) != IDOK) return;
    ApplySettings();
    SaveSettings();
}

INT_PTR CALLBACK SettingsDialogProc(HWND dialog, UINT msg, WPARAM wp, LPARAM)
{
    switch (msg) {
    case WM_INITDIALOG: return OnInitDialog(dialog);
    case WM_PAINT:      PaintHeader(dialog); return FALSE;
    case WM_COMMAND:    OnCommand(dialog, LOWORD(wp)); return FALSE;
    case WM_DESTROY:    ForgetOpenDialog(dialog); return FALSE;
    }
    return FALSE;
}
