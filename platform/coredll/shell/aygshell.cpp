// The Pocket PC shell helpers for dialogs and menu bars: SHInitExtraControls, SHInitDialog,
// SHDoneButton, SHCreateMenuBar and SHFindMenuBar, SHFullScreen, SHHandleWMActivate,
// SHHandleWMSettingChange and the tap-and-hold gesture SHRecognizeGesture.
//
// A menu bar is a top-level window of class "menu_worker" along the bottom of the screen, owned
// by the window it serves and never taking activation: its buttons send commands or open their
// menus upward, and its middle button raises and lowers the input panel. It shows while its
// owner is the active window and hides while another program is in front, so that each program
// shows its own soft keys, and one without a bar shows none. From CE 5.2 it has the Windows
// Mobile 6 look: white bold text on a blue shade.
#include <aygshell.h>

#include "../client.h"
#include "../kernel/resource.h"
#include "../user/controls/controls.h"
#include "base/text.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace coredll::ui {

namespace {

constexpr const char16_t* kMenuBarClass = u"menu_worker";
constexpr const char16_t* kTaskbarClass = u"HHTaskBar";
constexpr UINT kShowSipButton = WM_USER + 10;   // wParam: show (1) or hide (0)
constexpr WORD kNoMenu = 0xFFFF;                // a button without a submenu

struct BarButton {
    std::u16string text;
    UINT command = 0;
    int submenu = -1;   // index of its popup in the bar's menu
    RECT rect{};
};

struct MenuBar {
    HWND parent = nullptr;
    HMENU menu = nullptr;
    std::vector<BarButton> buttons;
    bool sipButton = true;
    bool colour = false;
    COLORREF background = 0;
    int pressed = -1;      // the button under the stylus; -2 the input panel button
    RECT sipRect{};
    bool shownWithOwner = true;   // shown again when its owner is active again
};

bool Wm6Look()
{
    const ProcessInfo& p = Process();
    return p.osMajor > 5 || (p.osMajor == 5 && p.osMinor >= 2);
}

COLORREF Mix(COLORREF a, COLORREF b, int percentOfB)
{
    auto channel = [&](int x, int y) { return (x * (100 - percentOfB) + y * percentOfB) / 100; };
    return RGB(channel(GetRValue(a), GetRValue(b)), channel(GetGValue(a), GetGValue(b)),
               channel(GetBValue(a), GetBValue(b)));
}

void VerticalShade(HDC dc, const RECT& r, COLORREF top, COLORREF bottom)
{
    TRIVERTEX v[2] = {};
    v[0].x = r.left;
    v[0].y = r.top;
    v[0].Red = COLOR16(GetRValue(top) << 8);
    v[0].Green = COLOR16(GetGValue(top) << 8);
    v[0].Blue = COLOR16(GetBValue(top) << 8);
    v[1].x = r.right;
    v[1].y = r.bottom;
    v[1].Red = COLOR16(GetRValue(bottom) << 8);
    v[1].Green = COLOR16(GetGValue(bottom) << 8);
    v[1].Blue = COLOR16(GetBValue(bottom) << 8);
    GRADIENT_RECT g = {0, 1};
    GradientFill(dc, v, 2, &g, 1, GRADIENT_FILL_RECT_V);
}

// The Windows Mobile 6 bar: the caption colour, lit toward the top and deep at the bottom.
void PaintWm6Background(HDC dc, const RECT& rc, COLORREF base)
{
    int middle = rc.top + (rc.bottom - rc.top) / 2;
    VerticalShade(dc, RECT{rc.left, rc.top, rc.right, middle}, Mix(base, RGB(255, 255, 255), 45),
                  base);
    VerticalShade(dc, RECT{rc.left, middle, rc.right, rc.bottom}, base,
                  Mix(base, RGB(0, 0, 0), 45));
}

void Nudge(HWND hwnd)
{
    // The shell draws "ok" or X for the foreground window; let it look again.
    if (HWND bar = FindWindowW(kTaskbarClass, nullptr)) InvalidateRect(bar, nullptr, FALSE);
}

void LayOutBar(HWND hwnd, MenuBar* b)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    int s = Scale();
    int sipWidth = b->sipButton ? 32 * s : 0;
    int mid = (rc.right - rc.left) / 2;
    b->sipRect = RECT{mid - sipWidth / 2, rc.top, mid - sipWidth / 2 + sipWidth, rc.bottom};
    int n = int(b->buttons.size());
    if (n == 0) return;
    // The first half of the buttons sit left of the panel button, the rest right of it.
    int left = (n + 1) / 2, right = n - left;
    for (int i = 0; i < n; ++i) {
        RECT& r = b->buttons[size_t(i)].rect;
        if (i < left) {
            int w = (b->sipRect.left - rc.left) / left;
            r = RECT{rc.left + i * w, rc.top, rc.left + (i + 1) * w, rc.bottom};
        } else {
            int w = (rc.right - b->sipRect.right) / std::max(1, right);
            int k = i - left;
            r = RECT{b->sipRect.right + k * w, rc.top, b->sipRect.right + (k + 1) * w, rc.bottom};
        }
    }
}

void PaintBar(HWND hwnd, MenuBar* b)
{
    ControlPaint p(hwnd, nullptr);
    if (!p) return;
    HDC dc = p.dc;
    const RECT& rc = p.rc;
    int s = Scale();
    bool wm6 = Wm6Look();
    HFONT bold = nullptr;
    HGDIOBJ oldFont = nullptr;
    if (wm6) {
        PaintWm6Background(dc, rc, b->colour ? b->background : GetSysColor(COLOR_ACTIVECAPTION));
        bold = CreatePointFont(9, FW_BOLD, false, DEFAULT_CHARSET, u"Tahoma");
        if (bold) oldFont = SelectObject(dc, bold);
    } else {
        FillSolid(dc, rc, b->colour ? b->background : GetSysColor(COLOR_BTNFACE));
        FillSolid(dc, RECT{rc.left, rc.top, rc.right, rc.top + 1}, GetSysColor(COLOR_BTNSHADOW));
    }
    COLORREF text = wm6 ? GetSysColor(COLOR_CAPTIONTEXT) : GetSysColor(COLOR_BTNTEXT);
    SetBkMode(dc, TRANSPARENT);
    for (size_t i = 0; i < b->buttons.size(); ++i) {
        const BarButton& button = b->buttons[i];
        bool down = b->pressed == int(i);
        if (down) FillSolid(dc, button.rect, GetSysColor(COLOR_HIGHLIGHT));
        SetTextColor(dc, down ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text);
        std::u16string text = StripPrefix(button.text);
        RECT tr = button.rect;
        DrawTextW(dc, text.c_str(), int(text.size()), &tr,
                  DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    if (b->sipButton) {
        // A small keyboard: a frame with two rows of keys.
        bool down = b->pressed == -2 || InputPanelUp();
        RECT key = b->sipRect;
        if (down) FillSolid(dc, key, GetSysColor(COLOR_HIGHLIGHT));
        COLORREF ink = down ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text;
        int cx = (key.left + key.right) / 2, cy = (key.top + key.bottom) / 2;
        RECT board{cx - 9 * s, cy - 5 * s, cx + 9 * s, cy + 5 * s};
        FrameSolid(dc, board, ink);
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 5; ++col) {
                int x = board.left + 2 * s + col * 3 * s, y = board.top + 2 * s + row * 3 * s;
                FillSolid(dc, RECT{x, y, x + 2 * s, y + 2 * s}, ink);
            }
    }
    if (bold) {
        SelectObject(dc, oldFont);
        DeleteObject(bold);
    }
}

int ButtonAt(MenuBar* b, POINT pt)
{
    if (b->sipButton && PtInRect(&b->sipRect, pt)) return -2;
    for (size_t i = 0; i < b->buttons.size(); ++i)
        if (PtInRect(&b->buttons[i].rect, pt)) return int(i);
    return -1;
}

void Activate(HWND hwnd, MenuBar* b, int index)
{
    if (index == -2) {
        ShowInputPanel(!InputPanelUp());
        Redraw(hwnd);
        return;
    }
    const BarButton& button = b->buttons[size_t(index)];
    if (button.submenu >= 0 && b->menu) {
        HMENU popup = GetSubMenu(b->menu, button.submenu);
        if (!popup) return;
        RECT wr;
        GetWindowRect(hwnd, &wr);
        bool right = button.rect.left >= b->sipRect.left;
        int x = wr.left + (right ? button.rect.right : button.rect.left);
        TrackPopupMenuEx(popup, TPM_BOTTOMALIGN | (right ? TPM_RIGHTALIGN : TPM_LEFTALIGN), x,
                         wr.top, b->parent, nullptr);
    } else if (button.command) {
        PostMessageW(b->parent, WM_COMMAND, MAKEWPARAM(uint16_t(button.command), 0), LPARAM(hwnd));
    }
}

LRESULT CALLBACK MenuBarProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    auto* b = reinterpret_cast<MenuBar*>(GetWindowLongPtrW(hwnd, 0));
    if (!b && msg != WM_CREATE) return DefWindowProcW(hwnd, msg, wp, lp);
    switch (msg) {
    case WM_CREATE:
        SetWindowLongPtrW(hwnd, 0, LONG_PTR(reinterpret_cast<const CREATESTRUCTW*>(lp)->lpCreateParams));
        return 0;
    case WM_DESTROY:
        SetWindowLongPtrW(hwnd, 0, 0);
        if (b->menu) DestroyMenu(b->menu);
        delete b;
        return 0;
    case WM_SIZE:
        LayOutBar(hwnd, b);
        return 0;
    case WM_DISPLAYCHANGE: {
        // The screen turned: the bar stays along its bottom edge, as wide as it is.
        int h = TaskbarHeight();
        SetWindowPos(hwnd, nullptr, 0, ScreenHeight() - h, ScreenWidth(), h,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        Redraw(hwnd);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        PaintBar(hwnd, b);
        return 0;
    case WM_LBUTTONDOWN: {
        POINT pt{short(LOWORD(lp)), short(HIWORD(lp))};
        b->pressed = ButtonAt(b, pt);
        if (b->pressed != -1) {
            SetCapture(hwnd);
            Redraw(hwnd);
        }
        return 0;
    }
    case WM_LBUTTONUP: {
        // Taken before the capture goes: losing it forgets the press.
        int pressed = b->pressed;
        b->pressed = -1;
        if (GetCapture() == hwnd) ReleaseCapture();
        POINT pt{short(LOWORD(lp)), short(HIWORD(lp))};
        Redraw(hwnd);
        if (pressed != -1 && ButtonAt(b, pt) == pressed) Activate(hwnd, b, pressed);
        return 0;
    }
    case WM_CAPTURECHANGED:
        if (reinterpret_cast<HWND>(lp) != hwnd && b->pressed != -1) {
            b->pressed = -1;
            Redraw(hwnd);
        }
        return 0;
    case kShowSipButton:
        b->sipButton = wp != 0;
        LayOutBar(hwnd, b);
        Redraw(hwnd);
        return 0;
    case SHCMBM_GETMENU:
        return LRESULT(b->menu);
    case SHCMBM_GETSUBMENU:
        for (const BarButton& button : b->buttons)
            if (button.command == UINT(lp) && button.submenu >= 0)
                return LRESULT(GetSubMenu(b->menu, button.submenu));
        return 0;
    case SHCMBM_OVERRIDEKEY:
        return FALSE;   // the bar takes no hardware keys
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

void RegisterMenuBarClass()
{
    static std::once_flag once;
    std::call_once(once, [] { RegisterStateClass(kMenuBarClass, MenuBarProc, 0); });
}

// The buttons of a menu used as a bar: its top-level items.
void ButtonsFromMenu(MenuBar* b)
{
    int n = GetMenuItemCount(b->menu);
    for (int i = 0; i < n; ++i) {
        WCHAR text[256] = {};
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
        info.dwTypeData = text;
        info.cch = 256;
        if (!GetMenuItemInfoW(b->menu, UINT(i), TRUE, &info)) continue;
        BarButton button;
        button.text = text;
        button.command = info.hSubMenu ? 0 : info.wID;
        button.submenu = info.hSubMenu ? i : -1;
        b->buttons.push_back(std::move(button));
    }
}

// A menu bar resource (RCDATA): WORD menu id, WORD button count, and per button seven WORDs:
// image, command, state, style, string id, 0, submenu index (0xFFFF: none).
bool ButtonsFromResource(MenuBar* b, HINSTANCE instance, UINT id)
{
    auto data = FindResourceData(instance, MAKEINTRESOURCEW(id), RT_RCDATA);
    if (!data) return false;
    auto word = [&](size_t i) {
        uint16_t v;
        std::memcpy(&v, data->data() + 2 * i, 2);
        return v;
    };
    if (data->size() < 4) return false;
    uint16_t menuId = word(0), count = word(1);
    if (count > 32 || data->size() < 4 + size_t(count) * 14) return false;
    if (menuId) b->menu = LoadMenuW(instance, MAKEINTRESOURCEW(menuId));
    for (uint16_t i = 0; i < count; ++i) {
        size_t at = 2 + size_t(i) * 7;
        BarButton button;
        button.command = word(at + 1);
        uint16_t stringId = word(at + 4), submenu = word(at + 6);
        WCHAR text[128] = {};
        if (stringId && LoadStringW(instance, stringId, text, 128) > 0) button.text = text;
        if (submenu != kNoMenu && b->menu) {
            button.submenu = submenu;
            if (button.text.empty()) {
                MENUITEMINFOW info{};
                info.cbSize = sizeof info;
                info.fMask = MIIM_STRING;
                info.dwTypeData = text;
                info.cch = 128;
                if (GetMenuItemInfoW(b->menu, submenu, TRUE, &info)) button.text = text;
            }
        }
        b->buttons.push_back(std::move(button));
    }
    return true;
}

HWND MenuBarOf(HWND owner)
{
    for (HWND h = FindWindowW(kMenuBarClass, nullptr); h;
         h = FindWindowExW(nullptr, h, kMenuBarClass, nullptr))
        if (GetWindow(h, GW_OWNER) == owner) return h;
    return nullptr;
}

}  // namespace

// The bar goes with its owner's activation: hidden while another window is active, shown again
// (above its owner, where an owned window stays) when the owner is active again, unless the
// program had hidden it itself.
void MenuBarFollowsActivation(HWND owner, bool active)
{
    HWND bar = MenuBarOf(owner);
    if (!bar || !IsOwnThreadWindow(bar)) return;
    auto* b = reinterpret_cast<MenuBar*>(GetWindowLongPtrW(bar, 0));
    if (!b) return;
    bool visible = IsWindowVisible(bar) != FALSE;
    if (!active) {
        b->shownWithOwner = visible;
        if (visible) ShowWindow(bar, SW_HIDE);
    } else if (b->shownWithOwner && !visible) {
        ShowWindow(bar, SW_SHOWNA);
    }
}

namespace {

// The screen below the shell's bar, less the menu bar at the bottom when the window has one.
RECT FullScreenRect(HWND hwnd, bool withMenuBar)
{
    int bottom = ScreenHeight();
    if (withMenuBar && MenuBarOf(hwnd)) bottom -= TaskbarHeight();
    return RECT{0, TaskbarHeight(), ScreenWidth(), bottom};
}

HWND TopLevel(HWND hwnd)
{
    proto::WindowRecord w;
    while (hwnd && QueryWindow(hwnd, w) && w.parent) hwnd = FromWire<HWND>(w.parent);
    return hwnd;
}

}  // namespace

}  // namespace coredll::ui

using namespace coredll;
using namespace coredll::ui;

extern "C" {

BOOL WINAPI SHInitExtraControls(void)
{
    RegisterSystemClasses();
    RegisterSipPrefClass();
    return TRUE;
}

BOOL WINAPI SHInitDialog(PSHINITDLGINFO info)
{
    if (!info || !IsWindow(info->hDlg)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!(info->dwMask & SHIDIM_FLAGS)) return TRUE;
    HWND dlg = info->hDlg;
    DWORD flags = info->dwFlags;
    if (flags & SHIDIF_DONEBUTTON) {
        SetWindowLongW(dlg, GWL_EXSTYLE, LONG(DWORD(GetWindowLongW(dlg, GWL_EXSTYLE)) | WS_EX_CAPTIONOKBTN));
        Nudge(dlg);
    }
    if (flags & (SHIDIF_SIZEDLG | SHIDIF_SIZEDLGFULLSCREEN)) {
        RECT r = FullScreenRect(dlg, !(flags & SHIDIF_FULLSCREENNOMENUBAR));
        // Sized with the input panel in mind, the dialog ends above the panel while it is up.
        if ((flags & SHIDIF_SIZEDLG) && !(flags & SHIDIF_SIZEDLGFULLSCREEN) && InputPanelUp())
            r.bottom = std::min<int>(r.bottom, ScreenHeight() - TaskbarHeight() - InputPanelHeight());
        SetWindowPos(dlg, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (flags & SHIDIF_SIPDOWN) ShowInputPanel(false);
    if ((flags & SHIDIF_EMPTYMENU) && !MenuBarOf(dlg)) {
        SHMENUBARINFO mbi{};
        mbi.cbSize = sizeof mbi;
        mbi.hwndParent = dlg;
        mbi.dwFlags = SHCMBF_EMPTYBAR;
        SHCreateMenuBar(&mbi);
    }
    return TRUE;
}

BOOL WINAPI SHDoneButton(HWND hwnd, DWORD state)
{
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    DWORD ex = DWORD(GetWindowLongW(hwnd, GWL_EXSTYLE));
    if (state & SHDB_SHOW) ex |= WS_EX_CAPTIONOKBTN;
    else if (state & (SHDB_HIDE | SHDB_SHOWCANCEL)) ex &= ~DWORD(WS_EX_CAPTIONOKBTN);
    SetWindowLongW(hwnd, GWL_EXSTYLE, LONG(ex));
    Nudge(hwnd);
    return TRUE;
}

BOOL WINAPI SHCreateMenuBar(SHMENUBARINFO* info)
{
    // The smallest record the platform has known ends with the bitmap count and the output
    // handle; what follows is read only when the size says it is there.
    constexpr size_t kSmallest = 32;
    if (!info || info->cbSize < kSmallest || !IsWindow(info->hwndParent)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    RegisterMenuBarClass();
    auto* b = new MenuBar;
    b->parent = info->hwndParent;
    b->sipButton = !(info->dwFlags & SHCMBF_HIDESIPBUTTON);
    b->shownWithOwner = !(info->dwFlags & SHCMBF_HIDDEN);
    if ((info->dwFlags & SHCMBF_COLORBK) && info->cbSize >= sizeof(SHMENUBARINFO)) {
        b->colour = true;
        b->background = info->clrBk;
    }
    if (!(info->dwFlags & SHCMBF_EMPTYBAR)) {
        bool ok;
        if (info->dwFlags & SHCMBF_HMENU) {
            b->menu = LoadMenuW(info->hInstRes, MAKEINTRESOURCEW(info->nToolBarId));
            ok = b->menu != nullptr;
            if (ok) ButtonsFromMenu(b);
        } else {
            ok = ButtonsFromResource(b, info->hInstRes, info->nToolBarId);
            if (!ok) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        }
        if (!ok) {
            if (b->menu) DestroyMenu(b->menu);
            delete b;
            return FALSE;
        }
    }
    int h = TaskbarHeight();
    int y = ScreenHeight() - h;
    DWORD style = WS_POPUP | ((info->dwFlags & SHCMBF_HIDDEN) ? 0 : WS_VISIBLE);
    HWND bar = CreateWindowExW(WS_EX_NOACTIVATE, kMenuBarClass, u"", style, 0, y, ScreenWidth(), h,
                               TopLevel(info->hwndParent), nullptr, info->hInstRes, b);
    if (!bar) {
        if (b->menu) DestroyMenu(b->menu);
        delete b;
        return FALSE;
    }
    LayOutBar(bar, b);
    info->hwndMB = bar;
    // The window the bar serves ends where the bar begins.
    HWND parent = TopLevel(info->hwndParent);
    RECT wr;
    if (GetWindowRect(parent, &wr) && wr.bottom > y && wr.top < y)
        SetWindowPos(parent, nullptr, 0, 0, wr.right - wr.left, y - wr.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

HWND WINAPI SHFindMenuBar(HWND hwnd)
{
    return hwnd ? MenuBarOf(TopLevel(hwnd)) : nullptr;
}

BOOL WINAPI SHFullScreen(HWND hwnd, DWORD state)
{
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (state & (SHFS_HIDETASKBAR | SHFS_SHOWTASKBAR)) {
        HWND taskbar = FindWindowW(kTaskbarClass, nullptr);
        if (!taskbar) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        ShowWindow(taskbar, (state & SHFS_HIDETASKBAR) ? SW_HIDE : SW_SHOWNA);
    }
    if (state & (SHFS_HIDESIPBUTTON | SHFS_SHOWSIPBUTTON)) {
        if (HWND bar = MenuBarOf(TopLevel(hwnd)))
            SendMessageW(bar, kShowSipButton, (state & SHFS_SHOWSIPBUTTON) ? 1 : 0, 0);
    }
    return TRUE;
}

BOOL WINAPI SHHandleWMActivate(HWND hwnd, WPARAM wp, LPARAM lp, SHACTIVATEINFO* sai, DWORD flags)
{
    if (!sai) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The input panel's state goes with the window: kept when it loses activation, given back
    // when it regains it.
    if (LOWORD(wp) == WA_INACTIVE) {
        sai->fSipOnDeactivation = InputPanelUp();
        sai->fActive = 0;
    } else {
        sai->fActive = 1;
        if (flags & SHA_INPUTDIALOG) ShowInputPanel(sai->fSipUp);
        else ShowInputPanel(sai->fSipOnDeactivation);
    }
    return TRUE;
}

BOOL WINAPI SHHandleWMSettingChange(HWND hwnd, WPARAM wp, LPARAM lp, SHACTIVATEINFO* sai)
{
    if (!sai) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The panel went up or down: remember where it is for the next activation.
    if (wp == SPI_SETSIPINFO && sai->fActive) sai->fSipUp = InputPanelUp();
    if (wp == SETTINGCHANGE_RESET && IsWindow(hwnd)) {
        // The screen turned: the window fills it again, below the taskbar while that shows
        // (a full-screen window keeps its own top) and above the menu bar's place at the
        // bottom, as a new window is placed.
        HWND top = TopLevel(hwnd);
        RECT wr;
        if (!GetWindowRect(top, &wr)) return TRUE;
        HWND taskbar = FindWindowW(kTaskbarClass, nullptr);
        int y = taskbar && IsWindowVisible(taskbar) ? TaskbarHeight() : int(wr.top);
        int bottom = ScreenHeight() - TaskbarHeight();
        SetWindowPos(top, nullptr, 0, y, ScreenWidth(), std::max(0, bottom - y),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return TRUE;
}

// Called on WM_LBUTTONDOWN: waits, serving the thread's messages, until the stylus has stayed
// down (and nearly still) long enough to count as tap-and-hold, or has come up or moved away.
DWORD WINAPI SHRecognizeGesture(SHRGINFO* info)
{
    if (!info || info->cbSize < sizeof(SHRGINFO) || !IsWindow(info->hwndClient)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    HWND client = info->hwndClient;
    const UINT delay = (info->dwFlags & SHRG_LONGDELAY) ? 1000 : 500;
    const int slack = 5 * Scale();
    POINT down = info->ptDown;
    UINT_PTR timer = SetTimer(nullptr, 0, delay, nullptr);
    if (!timer) return 0;
    HWND previousCapture = GetCapture();
    if (previousCapture != client) SetCapture(client);
    bool held = false;
    for (;;) {
        MSG msg;
        if (GetMessageW(&msg, nullptr, 0, 0) <= 0) {
            if (msg.message == WM_QUIT) PostQuitMessage(int(msg.wParam));
            break;
        }
        if (msg.message == WM_TIMER && !msg.hwnd && msg.wParam == timer) {
            held = true;
            break;
        }
        if (msg.hwnd == client && (msg.message == WM_LBUTTONUP || msg.message == WM_MOUSEMOVE)) {
            POINT at{short(LOWORD(msg.lParam)), short(HIWORD(msg.lParam))};
            bool still = std::abs(at.x - down.x) <= slack && std::abs(at.y - down.y) <= slack;
            if (msg.message == WM_MOUSEMOVE && still) continue;
            // A tap, or a drag: the window gets the message it would have had.
            PostMessageW(client, msg.message, msg.wParam, msg.lParam);
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    KillTimer(nullptr, timer);
    if (previousCapture != client && GetCapture() == client) ReleaseCapture();
    if (!held) return 0;
    if (!(info->dwFlags & SHRG_RETURNCMD)) {
        NMRGINFO nm{};
        nm.hdr.hwndFrom = client;
        nm.hdr.idFrom = UINT_PTR(GetDlgCtrlID(client));
        nm.hdr.code = GN_CONTEXTMENU;
        nm.ptAction = down;
        ClientToScreen(client, &nm.ptAction);
        HWND target = (info->dwFlags & SHRG_NOTIFYPARENT) && GetParent(client) ? GetParent(client)
                                                                             : client;
        SendMessageW(target, WM_NOTIFY, nm.hdr.idFrom, LPARAM(&nm));
    }
    return GN_CONTEXTMENU;
}

}  // extern "C"
