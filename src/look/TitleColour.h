// The title colour every overlay window paints with, and the caption gradient painter, so that
// the windows look like part of the system taskbar.
#pragma once

#include <windows.h>

// The system's caption colour: GetSysColor from CE 5 on, the registry's value before.
COLORREF QueryTitleColour(BOOL forceReread);

// When the caption colour has changed: replaces the title brush, has the three windows
// repainted and returns 1. Otherwise returns 0 and touches nothing.
int RefreshTitleColour();

// Paints rect of dc as the caption: flat with the title brush before CE 5, else a horizontal
// gradient laid out across the whole screen, of which this window paints its own slice.
// screenX is the screen x of the dc's x = 0.
BOOL PaintTitleGradient(HDC dc, COLORREF colour, const RECT* rect, int screenX);

// One band of the gradient: rows y0 to y1 shaded from edge at the screen's sides to centre at
// its middle.
struct TitleBand {
    int y0, y1;
    COLORREF centre, edge;
};
const int kMaxTitleBands = 9 * 2 + 2;   // the stacked bands and the body at display scale 2

// The bands PaintTitleGradient fills from top to bottom for a window from top to bottom; 0 when
// the version paints flat.
int TitleGradientBands(COLORREF colour, UINT osVersion, int scale, int top, int bottom,
                       TitleBand bands[kMaxTitleBands]);

// Hue in degrees (-1 when undefined), saturation 0 to 1, value 0 to 255.
void RgbToHsv(double red, double green, double blue, double* hue, double* saturation,
              double* value);
// Writes nothing when the hue names no sector (an undefined hue with some saturation).
void HsvToRgb(double hue, double saturation, double value, double* red, double* green,
              double* blue);
// Truncates toward zero and limits to 0 to 255.
int ClampChannel(double x);
