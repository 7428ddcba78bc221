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

}  // namespace programs
