// The desktop: the Today screen below the taskbar, the window the system shows when no
// program is in front. Its title is "Desktop"; the shell names it the desktop window. A tap on
// the owner's line opens the Owner Information page; its soft keys (its menu bar, shown while it
// is in front) open Calendar and Contacts through their shortcuts in \Windows. It fills the
// screen below the taskbar, so that a program without soft keys shows it below its window.
#pragma once

#include <windows.h>
#include <aygshell.h>

#include "Shell.h"

namespace shell {

class Desktop {
public:
    static Desktop& Instance();
    HWND Create(HINSTANCE instance);

private:
    friend LRESULT CALLBACK InstanceWindowProc<Desktop>(HWND, UINT, WPARAM, LPARAM);
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp);
    enum class Spot { None, Owner };

    void OnDateTimer();
    void OnButtonDown(int x, int y);
    void OnButtonUp(int x, int y);
    void OnCommand(UINT id);
    void CreateSoftKeys();
    Spot SpotAt(int x, int y) const;
    void Paint();
    void PaintInto(HDC dc, const RECT& client, const SYSTEMTIME& today);

    HWND m_hwnd = nullptr;
    WORD m_paintedDay = 0;
    Spot m_pressed = Spot::None;
};

}  // namespace shell
