// Raster operations between surfaces: BitBlt and StretchBlt with ROP3 codes, colour-keyed and
// alpha-blended copies.
//
// A ROP3 code's bits 16..23 are the truth table of the operation: for pattern bit P, source bit
// S and destination bit D the result bit is bit (P << 2 | S << 1 | D) of that byte. Every code is
// accepted; the common ones take fast paths. Only bits 16..23 of the code matter.
//
// All operations clip to the destination surface, the clip and (for sources) the source surface:
// destination pixels whose source pixel lies outside the source surface are left unchanged. The
// source and destination may be the same surface, overlapping in any way.
#pragma once

#include <cstdint>

#include "gfx/Surface.h"

namespace gfx {

constexpr uint32_t kRopSrcCopy = 0x00CC0020;
constexpr uint32_t kRopSrcPaint = 0x00EE0086;
constexpr uint32_t kRopSrcAnd = 0x008800C6;
constexpr uint32_t kRopSrcInvert = 0x00660046;
constexpr uint32_t kRopSrcErase = 0x00440328;
constexpr uint32_t kRopNotSrcCopy = 0x00330008;
constexpr uint32_t kRopNotSrcErase = 0x001100A6;
constexpr uint32_t kRopMergeCopy = 0x00C000CA;
constexpr uint32_t kRopMergePaint = 0x00BB0226;
constexpr uint32_t kRopPatCopy = 0x00F00021;
constexpr uint32_t kRopPatPaint = 0x00FB0A09;
constexpr uint32_t kRopPatInvert = 0x005A0049;
constexpr uint32_t kRopDstInvert = 0x00550009;
constexpr uint32_t kRopBlackness = 0x00000042;
constexpr uint32_t kRopWhiteness = 0x00FF0062;

constexpr uint8_t RopIndex(uint32_t rop) { return uint8_t(rop >> 16); }
// Whether the result depends on the source / pattern (a source-less blit needs no source).
constexpr bool RopUsesSource(uint32_t rop)
{
    uint8_t t = RopIndex(rop);
    return ((t >> 2) & 0x33) != (t & 0x33);
}
constexpr bool RopUsesPattern(uint32_t rop)
{
    uint8_t t = RopIndex(rop);
    return ((t >> 4) & 0x0F) != (t & 0x0F);
}
// The ROP3 applied to 32-bit values, bit by bit (the reference the fast paths agree with).
constexpr uint32_t ApplyRop3(uint8_t table, uint32_t p, uint32_t s, uint32_t d)
{
    uint32_t r = 0;
    for (int i = 0; i < 8; ++i) {
        if (!(table & (1u << i))) continue;
        r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    }
    return r;
}

// The pattern of a raster operation: a solid colour, or a pattern image (e.g. an 8x8 brush)
// tiled over the destination with its (0,0) at origin in destination coordinates.
struct Brush {
    Colour colour = 0;
    const Surface* pattern = nullptr;
    Point origin{};
    Brush() = default;
    Brush(Colour c) : colour(c) {}  // NOLINT: a colour is a solid brush
    Brush(const Surface* p, Point o) : pattern(p), origin(o) {}
};

// Apply a pattern-only ROP to rect r (PatBlt). Fills with PATCOPY, inverts with DSTINVERT.
void PatBlt(const Surface& dst, const Rect& r, const Brush& brush, uint32_t rop,
            const Clip& clip = Clip::All());

// BitBlt: dst rectangle (x, y, w, h) from src at (sx, sy). A ROP that does not use the source
// accepts an empty src. Returns false when the ROP needs a source and src is empty, or w/h < 0.
bool BitBlt(const Surface& dst, int x, int y, int w, int h, const Surface& src, int sx, int sy,
            uint32_t rop, const Brush& brush = {}, const Clip& clip = Clip::All());

// StretchBlt with nearest-neighbour sampling: destination pixel i of n samples source pixel
// floor((i + 0.5) * srcExtent / n). A negative width or height on one side mirrors, as in GDI.
// Returns false for a zero-size rectangle on either side or a missing source.
bool StretchBlt(const Surface& dst, const Rect& dstRect, const Surface& src, const Rect& srcRect,
                uint32_t rop, const Brush& brush = {}, const Clip& clip = Clip::All());

// TransparentBlt (TransparentImage): a stretching copy that skips source pixels equal to key
// (compared on the colour bits only).
bool TransparentBlt(const Surface& dst, const Rect& dstRect, const Surface& src,
                    const Rect& srcRect, Colour key, const Clip& clip = Clip::All());

// AlphaBlend: a stretching blend with a constant alpha, and with perPixel the source's high byte
// as premultiplied alpha (AC_SRC_ALPHA): d = s * ca/255 + d * (1 - sa * ca/255^2).
bool AlphaBlend(const Surface& dst, const Rect& dstRect, const Surface& src, const Rect& srcRect,
                uint8_t constantAlpha, bool perPixel, const Clip& clip = Clip::All());

}  // namespace gfx
