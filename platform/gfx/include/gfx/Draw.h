// Filling, outlines, lines and gradients on a 32-bit surface. Everything clips to the surface and
// the clip, and accepts any coordinates (negative, huge, empty or reversed rectangles).
#pragma once

#include <optional>

#include "gfx/Blit.h"
#include "gfx/Surface.h"

namespace gfx {

// Fill r with a colour (FillRect with a solid brush) or a brush.
void FillRect(const Surface& dst, const Rect& r, Colour c, const Clip& clip = Clip::All());
void FillRect(const Surface& dst, const Rect& r, const Brush& brush, const Clip& clip);

constexpr int kPenSolid = 0;  // PS_SOLID
constexpr int kPenDash = 1;   // PS_DASH
constexpr int kPenNull = 5;   // PS_NULL

struct Pen {
    Colour colour = 0;
    int width = 1;  // 0 is drawn as 1
    int style = kPenSolid;
};

// Dashes of a 1-pixel PS_DASH pen, in pixels along the line's major axis. Wider dashed pens are
// drawn solid.
constexpr int kDashOn = 18, kDashOff = 6;

// Rectangle as GDI draws it: the pixels left..right-1, top..bottom-1; the pen's outline lies on
// the inside edge of that area and the brush fills what is inside the outline. Without a pen
// (or a PS_NULL one) the brush fills one pixel less on the right and bottom, as GDI does.
void DrawRectangle(const Surface& dst, const Rect& r, const std::optional<Pen>& pen,
                   const std::optional<Brush>& brush, const Clip& clip = Clip::All());

// A line from `from` towards `to` (MoveTo/LineTo). A 1-pixel pen sets the Bresenham pixels from
// `from` up to, not including, `to`; a wider pen paints every pixel whose centre is closer than
// width/2 to the segment (round ends, so the end point is covered). For PS_DASH, *dashPhase (if
// given) is where in the dash pattern the line starts, and is updated for the next segment.
void DrawLine(const Surface& dst, Point from, Point to, const Pen& pen,
              const Clip& clip = Clip::All(), int* dashPhase = nullptr);

// Colour with 16-bit channels as in a TRIVERTEX (0..0xFF00 for 0..255).
struct Colour16 {
    uint16_t r = 0, g = 0, b = 0;
};
constexpr Colour16 ToColour16(Colour c)
{
    return {uint16_t(RedOf(c) << 8), uint16_t(GreenOf(c) << 8), uint16_t(BlueOf(c) << 8)};
}

// GradientFill of a rectangle (GRADIENT_FILL_RECT_H, or _V with vertical). Over the n columns
// (rows) of r, index i gets per 16-bit channel v = c1 + (c2 - c1) * i / (n - 1), the division
// truncating toward zero, and the 8-bit channel is v >> 8. So the first column is exactly c1, the
// last exactly c2, and for odd n the middle one is c1 + (c2 - c1) / 2. A single column is c1.
// The gradient spans all of r even where r is clipped.
void GradientFillRect(const Surface& dst, const Rect& r, Colour16 c1, Colour16 c2, bool vertical,
                      const Clip& clip = Clip::All());

}  // namespace gfx
