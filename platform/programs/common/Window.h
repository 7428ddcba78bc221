// A device program's windows and its message loop, the way the programs here start: a class of
// their own with the program's icon, a visible window of the size the system gives (the screen
// below the taskbar), then messages until WM_QUIT.
#pragma once

#include <windows.h>

namespace programs {

struct WindowClass {
    WNDPROC proc;
    const WCHAR* name;
    int icon = 0;                  // the program's icon resource; 0 for none
    HBRUSH background = nullptr;
};

// RegisterClassW of the class, its icon loaded from the program's resources.
bool RegisterWindowClass(HINSTANCE instance, const WindowClass& wc);

// A visible top-level window of a registered class, at the default place and size.
HWND CreateProgramWindow(HINSTANCE instance, const WCHAR* className, const WCHAR* title,
                         DWORD exStyle = 0);

// The class registered, then its window; null when either fails.
HWND CreateMainWindow(HINSTANCE instance, const WindowClass& wc, const WCHAR* title,
                      DWORD exStyle = 0);

// GetMessageW, TranslateMessage and DispatchMessageW until WM_QUIT; returns its exit code.
// filter, when given, sees each message first and keeps it from the window by returning true.
int RunMessageLoop(bool (*filter)(const MSG& msg) = nullptr);

// 2 on a 192 dpi screen, else 1: what the programs multiply their base pixels by.
int ScreenScale();

// The device's face at a pixel height (already scaled); the caller deletes it.
HFONT CreateTahomaFont(int height, int weight = FW_NORMAL, bool italic = false);

}  // namespace programs
