// The desktop: the Today screen below the taskbar, the window the system shows when no
// program is in front. Its title is "Desktop"; the shell names it the desktop window.
#pragma once

#include <windows.h>

namespace shell {

class Desktop {
public:
    static Desktop& Instance();
    HWND Create(HINSTANCE instance);

private:
    static LRESULT CALLBACK StaticWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp);
    void OnDateTimer();
    void Paint();
    void PaintInto(HDC dc, const RECT& client, const SYSTEMTIME& today);

    HWND m_hwnd = nullptr;
    WORD m_paintedDay = 0;
};

}  // namespace shell
