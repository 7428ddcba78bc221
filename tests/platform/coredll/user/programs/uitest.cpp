// A device program for the interface tests: popup menus, a settings-like dialog, message boxes
// and broken resources. Its command line picks what it does; it reports what it saw under
// HKEY_CURRENT_USER\Software\UiTest so the tests can read it back.
#include <windows.h>
#include <aygshell.h>

#include "resource.h"

namespace {

HKEY g_report;
HINSTANCE g_instance;

void Report(LPCWSTR name, DWORD value)
{
    RegSetValueExW(g_report, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

void ReportText(LPCWSTR name, LPCWSTR text)
{
    RegSetValueExW(g_report, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                   DWORD((wcslen(text) + 1) * sizeof(WCHAR)));
}

DWORD Setting(LPCWSTR name, DWORD fallback)
{
    DWORD value = 0, size = sizeof value, type = 0;
    if (RegQueryValueExW(g_report, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD)
        return fallback;
    return value;
}

int Loop()
{
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return int(msg.wParam);
}

// ---- menus: a tap on the main window opens a popup menu ---------------------------------------

constexpr UINT kTickTimer = 1;
DWORD g_ticks, g_measured, g_selectedData;

HMENU BuildPopup()
{
    HMENU sub = CreatePopupMenu();
    AppendMenuW(sub, MF_OWNERDRAW, 201, reinterpret_cast<LPCWSTR>(21));
    AppendMenuW(sub, MF_OWNERDRAW, 202, reinterpret_cast<LPCWSTR>(22));
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_OWNERDRAW, 101, reinterpret_cast<LPCWSTR>(1));
    AppendMenuW(menu, MF_OWNERDRAW, 102, reinterpret_cast<LPCWSTR>(2));
    AppendMenuW(menu, MF_OWNERDRAW | MF_POPUP, reinterpret_cast<UINT_PTR>(sub),
                reinterpret_cast<LPCWSTR>(3));
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING | MF_CHECKED, 104, TEXT("Checked"));
    return menu;
}

LRESULT CALLBACK MenuOwnerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_TIMER:
        if (wp == kTickTimer) Report(TEXT("Ticks"), ++g_ticks);
        return 0;
    case WM_MEASUREITEM: {
        auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
        if (mis->CtlType != ODT_MENU) return FALSE;
        mis->itemWidth = 100;
        mis->itemHeight = 30;
        Report(TEXT("Measured"), ++g_measured);
        return TRUE;
    }
    case WM_DRAWITEM: {
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
        if (dis->CtlType != ODT_MENU) return FALSE;
        bool selected = dis->itemState & ODS_SELECTED;
        FillRect(dis->hDC, &dis->rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
        if (selected) Report(TEXT("SelectedData"), g_selectedData |= 1u << dis->itemData);
        Report(TEXT("DrawnHeight"), DWORD(dis->rcItem.bottom - dis->rcItem.top));
        return TRUE;
    }
    case WM_COMMAND:
        Report(TEXT("Command"), LOWORD(wp));
        return 0;
    case WM_LBUTTONDOWN: {
        HMENU menu = BuildPopup();
        DWORD before = g_ticks;
        BOOL result = TrackPopupMenuEx(menu, Setting(TEXT("Flags"), 0), int(Setting(TEXT("X"), 10)),
                                       int(Setting(TEXT("Y"), 60)), hwnd, nullptr);
        Report(TEXT("Result"), DWORD(result));
        Report(TEXT("TicksDuring"), g_ticks - before);
        Report(TEXT("WasChecked"), CheckMenuItem(menu, 104, MF_BYCOMMAND | MF_UNCHECKED));
        DestroyMenu(menu);
        Report(TEXT("Done"), Setting(TEXT("Done"), 0) + 1);
        return 0;
    }
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

int RunMenus()
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = MenuOwnerProc;
    wc.hInstance = g_instance;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = TEXT("MenuOwner");
    RegisterClassW(&wc);
    HWND hwnd = CreateWindowExW(0, TEXT("MenuOwner"), TEXT("Menus"), WS_VISIBLE, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                g_instance, nullptr);
    SetTimer(hwnd, kTickTimer, 100, nullptr);
    return Loop();
}

// ---- the settings-like dialog -------------------------------------------------------------------

INT_PTR CALLBACK SettingsProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_INITDIALOG: {
        SHINITDLGINFO shidi = {SHIDIM_FLAGS, dlg,
                               SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN};
        SHInitDialog(&shidi);
        SHMENUBARINFO mbi = {};
        mbi.cbSize = sizeof mbi;
        mbi.hwndParent = dlg;
        mbi.dwFlags = SHCMBF_EMPTYBAR;
        mbi.hInstRes = g_instance;
        SHCreateMenuBar(&mbi);
        SetForegroundWindow(dlg);
        static const LPCWSTR kModes[] = {TEXT("Cover Full Title Bar"),
                                         TEXT("Show Clock and Volumn Icon"),
                                         TEXT("Show Clock and 2 Icons"),
                                         TEXT("Show Clock and 3 Icons"),
                                         TEXT("Show Clock and 4 Icons")};
        for (LPCWSTR mode : kModes) SendDlgItemMessageW(dlg, IDC_MODE, CB_ADDSTRING, 0, LPARAM(mode));
        SendDlgItemMessageW(dlg, IDC_MODE, CB_SETCURSEL, 2, 0);
        SendDlgItemMessageW(dlg, IDC_ACTION, CB_ADDSTRING, 0, LPARAM(TEXT("Hide/Minimize Active Window")));
        SendDlgItemMessageW(dlg, IDC_ACTION, CB_ADDSTRING, 0, LPARAM(TEXT("Close Active Window")));
        SendDlgItemMessageW(dlg, IDC_ACTION, CB_SETCURSEL, 1, 0);
        CheckDlgButton(dlg, IDC_BATTERY, BST_CHECKED);
        SetDlgItemInt(dlg, IDC_DELAY, 400, FALSE);
        SendDlgItemMessageW(dlg, IDC_DELAY, EM_LIMITTEXT, 4, 0);
        CreateWindowExW(0, TEXT("SIPPREF"), TEXT(""), WS_CHILD, -10, -10, 5, 5, dlg, nullptr,
                        g_instance, nullptr);
        Report(TEXT("ItemHeight"), DWORD(SendDlgItemMessageW(dlg, IDC_MODE, CB_GETITEMHEIGHT, 0, 0)));
        RECT r;
        GetWindowRect(GetDlgItem(dlg, IDC_ICON), &r);
        Report(TEXT("IconWidth"), DWORD(r.right - r.left));
        Report(TEXT("HasIcon"), SendDlgItemMessageW(dlg, IDC_ICON, STM_GETICON, 0, 0) != 0);
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wp)) {
        case IDOK: {
            Report(TEXT("AutoStart"), IsDlgButtonChecked(dlg, IDC_AUTOSTART));
            Report(TEXT("ShowBar"), IsDlgButtonChecked(dlg, IDC_SHOWBAR));
            Report(TEXT("Battery"), IsDlgButtonChecked(dlg, IDC_BATTERY));
            Report(TEXT("Mode"), DWORD(SendDlgItemMessageW(dlg, IDC_MODE, CB_GETCURSEL, 0, 0)));
            Report(TEXT("Action"), DWORD(SendDlgItemMessageW(dlg, IDC_ACTION, CB_GETCURSEL, 0, 0)));
            WCHAR delay[5];
            GetDlgItemTextW(dlg, IDC_DELAY, delay, 5);
            ReportText(TEXT("Delay"), delay);
            BOOL ok = FALSE;
            Report(TEXT("DelayValue"), GetDlgItemInt(dlg, IDC_DELAY, &ok, FALSE));
            EndDialog(dlg, IDOK);
            return TRUE;
        }
        case IDCANCEL:
            EndDialog(dlg, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

int RunDialog()
{
    SHInitExtraControls();
    INT_PTR result = DialogBoxParamW(g_instance, MAKEINTRESOURCE(IDD_SETTINGS), nullptr,
                                     SettingsProc, 0);
    Report(TEXT("DialogResult"), DWORD(result));
    return int(result);
}

// ---- message boxes --------------------------------------------------------------------------------

HWND g_owner;

void CALLBACK WatchOwner(HWND, UINT, UINT_PTR, DWORD)
{
    Report(TEXT("OwnerEnabledDuring"), IsWindowEnabled(g_owner));
}

int RunMessageBoxes()
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = g_instance;
    wc.lpszClassName = TEXT("BoxOwner");
    RegisterClassW(&wc);
    g_owner = CreateWindowExW(0, TEXT("BoxOwner"), TEXT("Owner"), WS_VISIBLE, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                              g_instance, nullptr);
    UINT_PTR timer = SetTimer(nullptr, 0, 200, WatchOwner);
    int first = MessageBoxW(g_owner, TEXT("Do you want to soft-reset the Pocket PC?\nMake sure you save all open documents."),
                            TEXT("Soft Reset"), MB_YESNO | MB_ICONEXCLAMATION | MB_TOPMOST);
    KillTimer(nullptr, timer);
    Report(TEXT("First"), DWORD(first));
    Report(TEXT("OwnerEnabledAfter"), IsWindowEnabled(g_owner));
    int second = MessageBoxW(nullptr, TEXT("Second question"), TEXT("Again"),
                             MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    Report(TEXT("Second"), DWORD(second));
    int third = MessageBoxW(nullptr, TEXT("Done"), TEXT("Note"), MB_OK | MB_ICONASTERISK);
    Report(TEXT("Third"), DWORD(third));
    return 0;
}

// ---- a multi-line field -------------------------------------------------------------------------

HWND g_memo;

LRESULT CALLBACK MemoFrameProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_COMMAND:
        if (HIWORD(wp) == EN_CHANGE) {
            Report(TEXT("Lines"), DWORD(SendMessageW(g_memo, EM_GETLINECOUNT, 0, 0)));
            DWORD start = 0;
            SendMessageW(g_memo, EM_GETSEL, WPARAM(&start), 0);
            Report(TEXT("Caret"), start);
        }
        return 0;
    case WM_LBUTTONDOWN: {
        // A tap or a tap-and-hold on the frame, outside the field.
        SHRGINFO rg = {sizeof rg, hwnd, {short(LOWORD(lp)), short(HIWORD(lp))}, SHRG_RETURNCMD};
        Report(TEXT("Gesture"), SHRecognizeGesture(&rg));
        return 0;
    }
    case WM_LBUTTONUP:
        Report(TEXT("Ups"), Setting(TEXT("Ups"), 0) + 1);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

int RunMemo()
{
    SHInitExtraControls();
    WNDCLASSW wc = {};
    wc.lpfnWndProc = MemoFrameProc;
    wc.hInstance = g_instance;
    wc.lpszClassName = TEXT("MemoFrame");
    RegisterClassW(&wc);
    HWND frame = CreateWindowExW(0, TEXT("MemoFrame"), TEXT("Memo"), WS_VISIBLE, CW_USEDEFAULT,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                 g_instance, nullptr);
    // 100 pixels wide: words wrap at the field's edge.
    g_memo = CreateWindowExW(0, TEXT("EDIT"), TEXT(""), WS_CHILD | WS_VISIBLE | WS_BORDER |
                             ES_MULTILINE | ES_WANTRETURN, 10, 10, 100, 120, frame, nullptr,
                             g_instance, nullptr);
    SetFocus(g_memo);
    return Loop();
}

// ---- bad input ------------------------------------------------------------------------------------

INT_PTR CALLBACK PlainProc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

int RunBadInput()
{
    SetLastError(0);
    Report(TEXT("TruncatedDialog"), DWORD(DialogBoxParamW(g_instance, MAKEINTRESOURCE(IDD_TRUNCATED),
                                                          nullptr, PlainProc, 0)));
    Report(TEXT("TruncatedDialogError"), GetLastError());
    Report(TEXT("InconsistentDialog"),
           DWORD(DialogBoxParamW(g_instance, MAKEINTRESOURCE(IDD_INCONSISTENT), nullptr, PlainProc, 0)));
    HRSRC found = FindResourceW(g_instance, MAKEINTRESOURCE(IDD_TRUNCATED), RT_DIALOG);
    auto* tmpl = static_cast<LPCDLGTEMPLATEW>(LockResource(LoadResource(g_instance, found)));
    Report(TEXT("TruncatedIndirect"),
           DWORD(DialogBoxIndirectParamW(g_instance, tmpl, nullptr, PlainProc, 0)));
    Report(TEXT("TruncatedModeless"),
           CreateDialogIndirectParamW(g_instance, tmpl, nullptr, PlainProc, 0) == nullptr);
    Report(TEXT("NullTemplate"), DWORD(DialogBoxIndirectParamW(g_instance, nullptr, nullptr, PlainProc, 0)));
    SetLastError(0);
    Report(TEXT("TruncatedMenu"), LoadMenuW(g_instance, MAKEINTRESOURCE(IDM_TRUNCATED)) == nullptr);
    Report(TEXT("TruncatedMenuError"), GetLastError());
    HMENU loaded = LoadMenuW(g_instance, MAKEINTRESOURCE(IDM_POPUPS));
    HMENU popup = GetSubMenu(loaded, 0);
    Report(TEXT("LoadedItems"), DWORD(GetMenuItemCount(popup)));
    Report(TEXT("LoadedChecked"), CheckMenuItem(popup, 402, MF_BYCOMMAND | MF_CHECKED));
    Report(TEXT("LoadedSecondId"), GetMenuItemID(popup, 2));
    DestroyMenu(loaded);

    // An item text longer than the buffer it is read into is cut, and nothing past it is touched.
    static WCHAR longText[5001];
    for (int i = 0; i < 5000; ++i) longText[i] = WCHAR('a' + i % 26);
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 1, longText);
    WCHAR buffer[20];
    for (WCHAR& c : buffer) c = 0x2A2A;
    MENUITEMINFOW info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STRING;
    info.dwTypeData = buffer;
    info.cch = 16;
    GetMenuItemInfoW(menu, 0, TRUE, &info);
    Report(TEXT("MenuCopied"), info.cch);
    Report(TEXT("MenuTerminated"), buffer[15] == 0 && buffer[14] == WCHAR('a' + 14));
    Report(TEXT("MenuUntouched"), buffer[16] == 0x2A2A && buffer[19] == 0x2A2A);
    info.dwTypeData = nullptr;
    info.cch = 0;
    GetMenuItemInfoW(menu, 0, TRUE, &info);
    Report(TEXT("MenuStoredLength"), info.cch);
    DestroyMenu(menu);

    // The same for an edit field, and its limit for what is typed or pasted in.
    HWND dlg = CreateDialogParamW(g_instance, MAKEINTRESOURCE(IDD_SETTINGS), nullptr, PlainProc, 0);
    HWND edit = GetDlgItem(dlg, IDC_DELAY);
    static WCHAR huge[40001];
    for (int i = 0; i < 40000; ++i) huge[i] = WCHAR('0' + i % 10);
    SetWindowTextW(edit, huge);
    Report(TEXT("EditLength"), DWORD(GetWindowTextLengthW(edit)));
    for (WCHAR& c : buffer) c = 0x2A2A;
    Report(TEXT("EditCopied"), GetDlgItemTextW(dlg, IDC_DELAY, buffer, 8));
    Report(TEXT("EditTerminated"), buffer[7] == 0 && buffer[6] == WCHAR('6'));
    Report(TEXT("EditUntouched"), buffer[8] == 0x2A2A && buffer[19] == 0x2A2A);
    SetWindowTextW(edit, TEXT(""));
    SendMessageW(edit, EM_LIMITTEXT, 4, 0);
    SendMessageW(edit, EM_REPLACESEL, FALSE, LPARAM(TEXT("123456")));
    GetWindowTextW(edit, buffer, 20);
    ReportText(TEXT("EditLimited"), buffer);
    DestroyWindow(dlg);
    return 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int)
{
    g_instance = instance;
    RegCreateKeyExW(HKEY_CURRENT_USER, TEXT("Software\\UiTest"), 0, nullptr, 0, 0, nullptr,
                    &g_report, nullptr);
    if (wcscmp(commandLine, TEXT("menu")) == 0) return RunMenus();
    if (wcscmp(commandLine, TEXT("dialog")) == 0) return RunDialog();
    if (wcscmp(commandLine, TEXT("msgbox")) == 0) return RunMessageBoxes();
    if (wcscmp(commandLine, TEXT("bad")) == 0) return RunBadInput();
    if (wcscmp(commandLine, TEXT("memo")) == 0) return RunMemo();
    return 100;
}
