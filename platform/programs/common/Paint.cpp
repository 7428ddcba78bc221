// The start of a paint.
#include "common/Paint.h"

namespace programs {

HDC BeginFilledPaint(HWND hwnd, PAINTSTRUCT* ps, RECT* client, HBRUSH fill, COLORREF textColour)
{
    HDC dc = BeginPaint(hwnd, ps);
    GetClientRect(hwnd, client);
    FillRect(dc, client, fill);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, textColour);
    return dc;
}

HDC BeginWindowPaint(HWND hwnd, PAINTSTRUCT* ps, RECT* client)
{
    return BeginFilledPaint(hwnd, ps, client, GetSysColorBrush(COLOR_WINDOW),
                            GetSysColor(COLOR_WINDOWTEXT));
}

void PaintOffscreen(HDC dc, const RECT& client, const std::function<void(HDC)>& paint)
{
    int width = client.right - client.left, height = client.bottom - client.top;
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
    if (mem && bitmap) {
        HGDIOBJ old = SelectObject(mem, bitmap);
        paint(mem);
        BitBlt(dc, 0, 0, width, height, mem, 0, 0, SRCCOPY);
        SelectObject(mem, old);
    }
    if (bitmap) DeleteObject(bitmap);
    if (mem) DeleteDC(mem);
}

}  // namespace programs
