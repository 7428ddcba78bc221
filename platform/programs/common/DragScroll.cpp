// Drag-scrolling by stylus.
#include "common/DragScroll.h"

#include <cstdlib>

namespace programs {

void DragScroll::Press(HWND hwnd, int y, int scroll, int slop)
{
    m_pressed = true;
    m_dragging = false;
    m_downY = y;
    m_downScroll = scroll;
    m_slop = slop;
    SetCapture(hwnd);
}

bool DragScroll::Drag(int y, int* scroll)
{
    if (!m_pressed) return false;
    if (abs(y - m_downY) > m_slop) m_dragging = true;
    if (m_dragging) *scroll = m_downScroll - (y - m_downY);
    return m_dragging;
}

bool DragScroll::Release()
{
    bool tap = m_pressed && !m_dragging;
    m_pressed = m_dragging = false;
    ReleaseCapture();
    return tap;
}

}  // namespace programs
