// The default window procedure.
#include "../client.h"

using namespace coredll;

extern "C" LRESULT WINAPI DefWindowProcW(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_SETTEXT: {
        proto::Status r = Call(proto::SetWindowText{Wire(hwnd), ToText(reinterpret_cast<LPCWSTR>(lp))});
        return r.error ? FALSE : TRUE;
    }
    case WM_GETTEXT: {
        proto::WindowRecord w;
        if (!QueryWindow(hwnd, w)) return 0;
        return CopyOut(w.text, reinterpret_cast<LPWSTR>(lp), int(wp));
    }
    case WM_GETTEXTLENGTH: {
        proto::WindowRecord w;
        return QueryWindow(hwnd, w) ? LRESULT(w.text.size()) : 0;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: {
        const WindowClass* cls = nullptr;
        {
            std::lock_guard lock(WindowLock());
            if (LocalWindow* w = FindLocalWindow(hwnd)) cls = w->cls;
        }
        HBRUSH brush = cls ? cls->wc.hbrBackground : nullptr;
        if (!brush) return 0;
        // A class brush may be given as COLOR_x + 1.
        if (uintptr_t(brush) <= COLOR_GRADIENTINACTIVECAPTION + 1)
            brush = GetSysColorBrush(int(uintptr_t(brush)) - 1);
        RECT rc;
        GetClientRect(hwnd, &rc);
        FillRect(reinterpret_cast<HDC>(wp), &rc, brush);
        return 1;
    }
    case WM_WINDOWPOSCHANGED: {
        // The window hears of its new place and size, unless its procedure took this itself.
        auto* pos = reinterpret_cast<const WINDOWPOS*>(lp);
        if (!pos) return 0;
        if (!(pos->flags & SWP_NOMOVE)) {
            POINT origin{};
            if (ClientOrigin(hwnd, origin))
                SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
        }
        if (!(pos->flags & SWP_NOSIZE)) {
            RECT rc;
            if (GetClientRect(hwnd, &rc))
                SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(rc.right, rc.bottom));
        }
        return 0;
    }
    case WM_CANCELMODE:
        if (GetCapture() == hwnd) ReleaseCapture();
        return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX: {
        HDC dc = reinterpret_cast<HDC>(wp);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX
                                       ? COLOR_WINDOW : COLOR_STATIC));
        return LRESULT(GetSysColorBrush(msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX
                                            ? COLOR_WINDOW : COLOR_STATIC));
    }
    default:
        return 0;
    }
}
