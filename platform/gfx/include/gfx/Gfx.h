// gfx: the device's pixel library, under the client's GDI and the server's compositor.
//
//   Geometry.h    Point, Size, half-open Rect
//   Surface.h     32-bit 0x00RRGGBB Surface views, owning Bitmap, Clip, RGB565 conversion
//   Region.h      canonical rectangle regions (visible and update regions)
//   Draw.h        FillRect, Rectangle, lines and pens, GradientFill
//   Blit.h        ROP3 BitBlt/PatBlt/StretchBlt, TransparentBlt, AlphaBlend
//   Icon.h        icons with AND/XOR masks or alpha, DrawIconEx
//   Bmp.h Ico.h Png.h   image codecs for untrusted bytes
//   Font.h        FreeType fonts with GDI metrics; TextLayout.h  DrawText layout
//
// No Win32 types: callers pass plain ints for the documented ROP, DI_* and DT_* values.
#pragma once

#include "gfx/Blit.h"
#include "gfx/Bmp.h"
#include "gfx/Draw.h"
#include "gfx/Font.h"
#include "gfx/Geometry.h"
#include "gfx/Ico.h"
#include "gfx/Icon.h"
#include "gfx/Png.h"
#include "gfx/Region.h"
#include "gfx/Surface.h"
#include "gfx/TextLayout.h"
