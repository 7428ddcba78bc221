#include "look/CaptionCanvas.h"

#include "look/TitleColour.h"

CaptionCanvas::CaptionCanvas(HWND hwnd, HDC dc) : m_screen(dc)
{
    RECT client;
    GetClientRect(hwnd, &client);
    m_width = client.right - client.left;
    m_height = client.bottom - client.top;
    m_bitmap = CreateCompatibleBitmap(dc, m_width, m_height);
    m_memory = CreateCompatibleDC(dc);
    m_previous = SelectObject(m_memory, m_bitmap);

    // The gradient lines up with the rest of the caption through the screen position.
    POINT origin = {0, 0};
    ClientToScreen(hwnd, &origin);
    PaintTitleGradient(m_memory, QueryTitleColour(FALSE), &client, origin.x);
}

CaptionCanvas::~CaptionCanvas()
{
    SelectObject(m_memory, m_previous);
    DeleteObject(m_bitmap);
    DeleteDC(m_memory);
}

void CaptionCanvas::Present() const
{
    BitBlt(m_screen, 0, 0, m_width, m_height, m_memory, 0, 0, SRCCOPY);
}
