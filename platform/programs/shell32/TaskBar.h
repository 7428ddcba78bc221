// HHTaskBar: the system taskbar along the top of the screen. It shows the start button, the
// title of the program in front, tray icons, the clock (not on the Today screen from Windows
// Mobile 6) and, at its right end, X or ok; a tap
// at that end minimizes the program in front, or answers OK for a window with the caption OK
// button; a tap on the start button opens the Start menu. It never takes the foreground.
#pragma once

#include <windows.h>

#include <string>

#include "Clock.h"
#include "Shell.h"

namespace shell {

class TaskBar {
public:
    static TaskBar& Instance();
    HWND Create(HINSTANCE instance);

private:
    enum class Part { None, Start, Corner };

    // What a paint shows; the poll repaints when it changes.
    struct View {
        HWND foreground = nullptr;
        bool desktopInFront = true;   // or no window in front: nothing to close
        std::u16string title;
        bool okButton = false;
        bool clockShown = false;
        WCHAR clockText[8] = {};
        int hour = 0, minute = 0;
        COLORREF caption = 0;
        bool operator==(const View& other) const;
    };

    struct Layout {
        RECT start, title, signal, volume, clock, corner;
    };

    friend LRESULT CALLBACK InstanceWindowProc<TaskBar>(HWND, UINT, WPARAM, LPARAM);
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp);

    void OnCreate();
    void OnPollTimer();
    void OnMinuteTimer();
    void OnSettingChange();
    void OnTimeChange();
    void OnButtonDown(int x, int y);
    void OnButtonUp(int x, int y);
    void OnCornerTap();
    void OnStartTap();
    void ArmMinuteTimer();

    Part PartAt(int x, int y) const;
    View CurrentView() const;
    Layout LayOut(HDC dc, const View& view) const;
    void Paint();
    void PaintInto(HDC dc, const RECT& client, const View& view);
    void PaintClock(HDC dc, const RECT& area, const View& view);

    HWND m_hwnd = nullptr;
    HICON m_startIcon = nullptr, m_volumeIcon = nullptr, m_signalIcon = nullptr;
    ClockSettings m_clock;
    View m_painted;
    Part m_pressed = Part::None;
};

}  // namespace shell
