// windowsx.h - convenience macros over the window and GDI functions: message parameter
// crackers, typed object selection and control messages.
#pragma once

#include <windows.h>

// ---- Message parameters -------------------------------------------------------------------------
// Coordinates are signed 16-bit values (a point left of or above a window is negative).
#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))

#define GET_WM_COMMAND_ID(wp, lp) LOWORD(wp)
#define GET_WM_COMMAND_HWND(wp, lp) ((HWND)(lp))
#define GET_WM_COMMAND_CMD(wp, lp) HIWORD(wp)
#define GET_WM_COMMAND_MPS(id, hwnd, cmd) (WPARAM) MAKELONG(id, cmd), (LPARAM)(hwnd)
#define GET_WM_ACTIVATE_STATE(wp, lp) LOWORD(wp)
#define GET_WM_ACTIVATE_FMINIMIZED(wp, lp) (BOOL) HIWORD(wp)
#define GET_WM_ACTIVATE_HWND(wp, lp) ((HWND)(lp))

// ---- Windows ------------------------------------------------------------------------------------
#define GetWindowInstance(hwnd) ((HMODULE)GetWindowLongPtrW(hwnd, GWLP_HINSTANCE))
#define GetWindowStyle(hwnd) ((DWORD)GetWindowLongW(hwnd, GWL_STYLE))
#define GetWindowExStyle(hwnd) ((DWORD)GetWindowLongW(hwnd, GWL_EXSTYLE))
#define GetWindowID(hwnd) GetDlgCtrlID(hwnd)
#define SubclassWindow(hwnd, proc) \
    ((WNDPROC)SetWindowLongPtrW((hwnd), GWLP_WNDPROC, (LONG_PTR)(WNDPROC)(proc)))
#define IsMinimized(hwnd) ((GetWindowStyle(hwnd) & WS_MINIMIZE) != 0)
#define IsMaximized(hwnd) ((GetWindowStyle(hwnd) & WS_MAXIMIZE) != 0)
#define SetWindowRedraw(hwnd, \
    redraw) ((void)SendMessageW((hwnd), WM_SETREDRAW, (WPARAM)(BOOL)(redraw), 0))
#define GetWindowFont(hwnd) ((HFONT)SendMessageW((hwnd), WM_GETFONT, 0, 0))
#define SetWindowFont(hwnd, font, redraw) \
    ((void)SendMessageW((hwnd), WM_SETFONT, (WPARAM)(HFONT)(font), (LPARAM)(BOOL)(redraw)))

// ---- GDI objects --------------------------------------------------------------------------------
#define SelectFont(hdc, f) ((HFONT)SelectObject((hdc), (HGDIOBJ)(HFONT)(f)))
#define SelectBrush(hdc, b) ((HBRUSH)SelectObject((hdc), (HGDIOBJ)(HBRUSH)(b)))
#define SelectPen(hdc, p) ((HPEN)SelectObject((hdc), (HGDIOBJ)(HPEN)(p)))
#define SelectBitmap(hdc, b) ((HBITMAP)SelectObject((hdc), (HGDIOBJ)(HBITMAP)(b)))
#define DeleteFont(f) DeleteObject((HGDIOBJ)(HFONT)(f))
#define DeleteBrush(b) DeleteObject((HGDIOBJ)(HBRUSH)(b))
#define DeletePen(p) DeleteObject((HGDIOBJ)(HPEN)(p))
#define DeleteBitmap(b) DeleteObject((HGDIOBJ)(HBITMAP)(b))
#define DeleteRgn(r) DeleteObject((HGDIOBJ)(HRGN)(r))
#define GetStockBrush(i) ((HBRUSH)GetStockObject(i))
#define GetStockPen(i) ((HPEN)GetStockObject(i))
#define GetStockFont(i) ((HFONT)GetStockObject(i))

// ---- Controls -----------------------------------------------------------------------------------
#define Button_GetCheck(hwnd) ((int)SendMessageW((hwnd), BM_GETCHECK, 0, 0))
#define Button_SetCheck(hwnd, \
    check) ((void)SendMessageW((hwnd), BM_SETCHECK, (WPARAM)(int)(check), 0))
#define Button_GetState(hwnd) ((int)SendMessageW((hwnd), BM_GETSTATE, 0, 0))
#define Button_Enable(hwnd, enable) EnableWindow((hwnd), (enable))

#define Edit_LimitText(hwnd, n) ((void)SendMessageW((hwnd), EM_LIMITTEXT, (WPARAM)(n), 0))
#define Edit_GetText(hwnd, text, max) GetWindowTextW((hwnd), (text), (max))
#define Edit_SetText(hwnd, text) SetWindowTextW((hwnd), (text))
#define Edit_GetTextLength(hwnd) GetWindowTextLengthW(hwnd)
#define Edit_SetSel(hwnd, start, end) \
    ((void)SendMessageW((hwnd), EM_SETSEL, (WPARAM)(start), (LPARAM)(end)))
#define Edit_ReplaceSel(hwnd, text) \
    ((void)SendMessageW((hwnd), EM_REPLACESEL, 0, (LPARAM)(LPCWSTR)(text)))
#define Edit_SetReadOnly(hwnd, \
    ro) ((BOOL)SendMessageW((hwnd), EM_SETREADONLY, (WPARAM)(BOOL)(ro), 0))
#define Edit_Enable(hwnd, enable) EnableWindow((hwnd), (enable))

#define ComboBox_AddString(hwnd, s) \
    ((int)SendMessageW((hwnd), CB_ADDSTRING, 0, (LPARAM)(LPCWSTR)(s)))
#define ComboBox_InsertString(hwnd, i, s) \
    ((int)SendMessageW((hwnd), CB_INSERTSTRING, (WPARAM)(int)(i), (LPARAM)(LPCWSTR)(s)))
#define ComboBox_DeleteString(hwnd, \
    i) ((int)SendMessageW((hwnd), CB_DELETESTRING, (WPARAM)(int)(i), 0))
#define ComboBox_ResetContent(hwnd) ((int)SendMessageW((hwnd), CB_RESETCONTENT, 0, 0))
#define ComboBox_GetCount(hwnd) ((int)SendMessageW((hwnd), CB_GETCOUNT, 0, 0))
#define ComboBox_GetCurSel(hwnd) ((int)SendMessageW((hwnd), CB_GETCURSEL, 0, 0))
#define ComboBox_SetCurSel(hwnd, i) ((int)SendMessageW((hwnd), CB_SETCURSEL, (WPARAM)(int)(i), 0))
#define ComboBox_GetItemData(hwnd, \
    i) ((LRESULT)SendMessageW((hwnd), CB_GETITEMDATA, (WPARAM)(int)(i), 0))
#define ComboBox_SetItemData(hwnd, i, d) \
    ((int)SendMessageW((hwnd), CB_SETITEMDATA, (WPARAM)(int)(i), (LPARAM)(d)))
#define ComboBox_GetLBText(hwnd, i, s) \
    ((int)SendMessageW((hwnd), CB_GETLBTEXT, (WPARAM)(int)(i), (LPARAM)(LPWSTR)(s)))
#define ComboBox_GetLBTextLen(hwnd, \
    i) ((int)SendMessageW((hwnd), CB_GETLBTEXTLEN, (WPARAM)(int)(i), 0))
#define ComboBox_ShowDropdown(hwnd, show) \
    ((BOOL)SendMessageW((hwnd), CB_SHOWDROPDOWN, (WPARAM)(BOOL)(show), 0))

#define ListBox_AddString(hwnd, \
    s) ((int)SendMessageW((hwnd), LB_ADDSTRING, 0, (LPARAM)(LPCWSTR)(s)))
#define ListBox_InsertString(hwnd, i, s) \
    ((int)SendMessageW((hwnd), LB_INSERTSTRING, (WPARAM)(int)(i), (LPARAM)(LPCWSTR)(s)))
#define ListBox_DeleteString(hwnd, \
    i) ((int)SendMessageW((hwnd), LB_DELETESTRING, (WPARAM)(int)(i), 0))
#define ListBox_ResetContent(hwnd) ((BOOL)SendMessageW((hwnd), LB_RESETCONTENT, 0, 0))
#define ListBox_GetCount(hwnd) ((int)SendMessageW((hwnd), LB_GETCOUNT, 0, 0))
#define ListBox_GetCurSel(hwnd) ((int)SendMessageW((hwnd), LB_GETCURSEL, 0, 0))
#define ListBox_SetCurSel(hwnd, i) ((int)SendMessageW((hwnd), LB_SETCURSEL, (WPARAM)(int)(i), 0))
#define ListBox_GetItemData(hwnd, \
    i) ((LRESULT)SendMessageW((hwnd), LB_GETITEMDATA, (WPARAM)(int)(i), 0))
#define ListBox_SetItemData(hwnd, i, d) \
    ((int)SendMessageW((hwnd), LB_SETITEMDATA, (WPARAM)(int)(i), (LPARAM)(d)))
#define ListBox_GetText(hwnd, i, s) \
    ((int)SendMessageW((hwnd), LB_GETTEXT, (WPARAM)(int)(i), (LPARAM)(LPWSTR)(s)))
#define ListBox_GetTextLen(hwnd, i) ((int)SendMessageW((hwnd), LB_GETTEXTLEN, (WPARAM)(int)(i), 0))

#define Static_SetText(hwnd, text) SetWindowTextW((hwnd), (text))
#define Static_SetIcon(hwnd, \
    icon) ((HICON)SendMessageW((hwnd), STM_SETICON, (WPARAM)(HICON)(icon), 0))
#define Static_GetIcon(hwnd) ((HICON)SendMessageW((hwnd), STM_GETICON, 0, 0))
