// The stylus on a scrolled view: a press that moves more than a few pixels up or down drags the
// view with it; one that does not is a tap, for the view to act on where the stylus lifts.
#pragma once

#include <windows.h>

namespace programs {

class DragScroll {
public:
    // WM_LBUTTONDOWN at y, the view scrolled by scroll: captures the stylus. A move of more
    // than slop pixels makes the press a drag.
    void Press(HWND hwnd, int y, int scroll, int slop);
    // WM_MOUSEMOVE at y: true while the press drags, with the scroll it asks for (unclamped).
    bool Drag(int y, int* scroll);
    // WM_LBUTTONUP: releases the capture; true when the press was a tap.
    bool Release();

private:
    bool m_pressed = false, m_dragging = false;
    int m_downY = 0, m_downScroll = 0, m_slop = 0;
};

}  // namespace programs
