// The start of a paint for windows that cover all of their client area themselves (their
// WM_ERASEBKGND does nothing): the background is filled and the text mode set in one place.
#pragma once

#include <windows.h>

#include <functional>

namespace programs {

// BeginPaint, the client rectangle in *client filled with fill, text drawn transparently in
// textColour. The caller ends with EndPaint.
HDC BeginFilledPaint(HWND hwnd, PAINTSTRUCT* ps, RECT* client, HBRUSH fill, COLORREF textColour);

// The same in the window colours: COLOR_WINDOWTEXT on COLOR_WINDOW.
HDC BeginWindowPaint(HWND hwnd, PAINTSTRUCT* ps, RECT* client);

// Has paint draw the client rectangle into an off-screen bitmap of dc's kind, then copies it to
// dc in one step, so that a paint of many layers never shows half done. Without the memory for
// the bitmap nothing is drawn.
void PaintOffscreen(HDC dc, const RECT& client, const std::function<void(HDC)>& paint);

}  // namespace programs
