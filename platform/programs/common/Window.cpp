// The programs' windows, message loop, scale and font.
#include "common/Window.h"

namespace programs {

bool RegisterWindowClass(HINSTANCE instance, const WindowClass& wc)
{
    WNDCLASSW c = {};
    c.lpfnWndProc = wc.proc;
    c.hInstance = instance;
    if (wc.icon) c.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(wc.icon));
    c.hbrBackground = wc.background;
    c.lpszClassName = wc.name;
    return RegisterClassW(&c) != 0;
}

HWND CreateProgramWindow(HINSTANCE instance, const WCHAR* className, const WCHAR* title,
                         DWORD exStyle)
{
    return CreateWindowExW(exStyle, className, title, WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
}

HWND CreateMainWindow(HINSTANCE instance, const WindowClass& wc, const WCHAR* title,
                      DWORD exStyle)
{
    if (!RegisterWindowClass(instance, wc)) return nullptr;
    return CreateProgramWindow(instance, wc.name, title, exStyle);
}

int RunMessageLoop(bool (*filter)(const MSG& msg))
{
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0)) {
        if (filter && filter(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return int(msg.wParam);
}

int ScreenScale()
{
    HDC screen = GetDC(nullptr);
    int scale = GetDeviceCaps(screen, LOGPIXELSX) >= 192 ? 2 : 1;
    ReleaseDC(nullptr, screen);
    return scale;
}

HFONT CreateTahomaFont(int height, int weight, bool italic)
{
    return CreateFontW(-height, 0, 0, 0, weight, italic, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                       TEXT("Tahoma"));
}

}  // namespace programs
