#include "shell/WindowObject.h"

#include "shell/AppState.h"
#include "shell/ShellConstants.h"

WindowObject::~WindowObject()
{
    // Derived destructors destroy the window first, while their part of the object still
    // exists; this only catches a window that is somehow still there.
    DestroyOwnWindow();
}

void WindowObject::Show(BOOL flag)
{
    ShowWindow(m_hwnd, flag ? SW_SHOW : SW_HIDE);
    EnableWindow(m_hwnd, flag);
}

BOOL WindowObject::IsShown() const
{
    return IsWindowEnabled(m_hwnd);
}

void WindowObject::DestroyOwnWindow()
{
    if (m_hwnd) DestroyWindow(m_hwnd);
}

ATOM RegisterWindowClass()
{
    WNDCLASSW wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = SharedWindowProc;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = AppState.instance;
    wc.hIcon = nullptr;
    wc.hCursor = nullptr;
    wc.hbrBackground = nullptr;   // every window erases its own background
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = kWindowClassName;
    return RegisterClassW(&wc);
}

HWND CreateOverlayWindow(WindowObject* object, DWORD style, int x, int y, int width, int height,
                         HWND parent, UINT id, LPCWSTR windowName)
{
    return CreateWindowExW(0, kWindowClassName, windowName, style, x, y, width, height, parent,
                           reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), AppState.instance,
                           object);
}

LRESULT CALLBACK SharedWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_CREATE) {
        const CREATESTRUCTW* create = reinterpret_cast<const CREATESTRUCTW*>(lp);
        WindowObject* creator = static_cast<WindowObject*>(create->lpCreateParams);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creator));
        if (creator) creator->m_hwnd = hwnd;
    }

    // Messages before WM_CREATE and after WM_DESTROY find no object.
    WindowObject* object = reinterpret_cast<WindowObject*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    LRESULT result = object ? object->WindowProc(msg, wp, lp) : DefWindowProcW(hwnd, msg, wp, lp);

    if (msg == WM_DESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        if (object) object->m_hwnd = nullptr;
        // The windows go with the system taskbar when the shell ends. With nothing left to show
        // the program ends too, and its single-instance mutex goes with it, so that the start
        // the shell makes of its StartUp folder when it runs again is a first instance.
        if (AppState.systemTaskbar && !IsWindow(AppState.systemTaskbar)) {
            AppState.systemTaskbar = nullptr;
            PostQuitMessage(0);
        }
    }
    return result;
}
