// Off-screen painting for the windows that sit on the caption: a memory copy of the client area,
// filled with the caption gradient of the window's place on the screen, reaches the screen in one
// copy, so that a repaint does not flicker.
#pragma once

#include <windows.h>

class CaptionCanvas {
public:
    // dc is the window's paint context; the canvas covers its whole client area.
    CaptionCanvas(HWND hwnd, HDC dc);
    ~CaptionCanvas();
    CaptionCanvas(const CaptionCanvas&) = delete;
    CaptionCanvas& operator=(const CaptionCanvas&) = delete;

    HDC Dc() const { return m_memory; }
    // Copies the canvas to the window.
    void Present() const;

private:
    HDC m_screen;
    HDC m_memory;
    HBITMAP m_bitmap;
    HGDIOBJ m_previous;
    int m_width, m_height;
};
