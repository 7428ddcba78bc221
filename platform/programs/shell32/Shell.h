// What the parts of the shell share: the screen's metrics and the names the system knows.
#pragma once

#include <windows.h>

#ifndef WS_EX_CAPTIONOKBTN
#define WS_EX_CAPTIONOKBTN 0x80000000L
#endif

namespace shell {

constexpr WCHAR kTaskBarClass[] = TEXT("HHTaskBar");
constexpr WCHAR kDesktopClass[] = TEXT("DesktopExplorerWindow");
constexpr WCHAR kDesktopTitle[] = TEXT("Desktop");
constexpr int kTaskBarBaseHeight = 26;

struct Metrics {
    int scale = 1;            // 2 on a 192 dpi screen
    int osVersion = 0;        // major * 100 + minor
    int screenWidth = 0;
    int screenHeight = 0;
    int taskBarHeight() const { return kTaskBarBaseHeight * scale; }
};

// The scale and version are read once at start-up; the screen's size as it is turned now.
const Metrics& GetMetrics();

inline int Scaled(int base) { return base * GetMetrics().scale; }

// A font of the device's face at a base pixel height (scaled), deleted by the caller.
HFONT CreateShellFont(int baseHeight, bool bold);

// The procedure of a class the shell makes one window of (the taskbar, the desktop): from
// WM_CREATE on, that window's messages go to the one instance's WindowProc; anything before,
// and any other window of the class, gets the default.
template <class Window>
LRESULT CALLBACK InstanceWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    Window& self = Window::Instance();
    if (msg == WM_CREATE) self.m_hwnd = hwnd;
    if (hwnd != self.m_hwnd) return DefWindowProcW(hwnd, msg, wp, lp);
    return self.WindowProc(msg, wp, lp);
}

}  // namespace shell
