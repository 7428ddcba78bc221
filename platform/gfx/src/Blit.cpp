#include "gfx/Blit.h"

#include <algorithm>
#include <cstring>

#include "Raster.h"

namespace gfx {

using detail::ForEachClipped;

namespace {

// Rectangle from 64-bit edges, saturated to int.
Rect Rect64(int64_t l, int64_t t, int64_t r, int64_t b)
{
    return {SaturateInt(l), SaturateInt(t), SaturateInt(r), SaturateInt(b)};
}

// Apply op to the pixels of area a; the source pixel of destination (x, y) is
// src(x - offX, y - offY). src may be null for source-less operations.
template <class Op>
void RopRows(const Surface& dst, const Rect& a, const Surface* src, int64_t offX, int64_t offY,
             const Brush& brush, Op op, uint32_t mask)
{
    const bool pattern = detail::HasPattern(brush);
    const int w = int(a.Width());
    for (int y = a.top; y < a.bottom; ++y) {
        uint32_t* d = dst.Row(y) + a.left;
        const uint32_t* s = src ? src->Row(int(y - offY)) + (a.left - offX) : nullptr;
        if (pattern) {
            for (int i = 0; i < w; ++i)
                d[i] = op(detail::PatternAt(brush, a.left + i, y), s ? s[i] : 0, d[i]) & mask;
        } else if (s) {
            const uint32_t p = brush.colour;
            for (int i = 0; i < w; ++i) d[i] = op(p, s[i], d[i]) & mask;
        } else {
            const uint32_t p = brush.colour;
            for (int i = 0; i < w; ++i) d[i] = op(p, 0, d[i]) & mask;
        }
    }
}

// Nearest-neighbour mapping of destination indices [lo, hi) of an extent n onto a source extent
// m starting at srcStart; a mirrored axis counts from the far end. Indices that land outside
// [0, srcLimit) map to -1.
void MapAxis(int lo, int hi, int64_t dstStart, int64_t n, int64_t srcStart, int64_t m,
             bool mirror, int srcLimit, std::vector<int>& out)
{
    out.resize(size_t(std::max(0, hi - lo)));
    for (int v = lo; v < hi; ++v) {
        int64_t i = int64_t(v) - dstStart;
        int64_t j = ((2 * i + 1) * m) / (2 * n);
        if (mirror) j = m - 1 - j;
        int64_t sv = srcStart + j;
        out[size_t(v - lo)] = (sv >= 0 && sv < srcLimit) ? int(sv) : -1;
    }
}

// Shared driver of the stretching operations: calls fn(d, s, x, y) for each destination pixel
// in the clip whose sample lies in the source, with d a reference to the destination pixel.
template <class Fn>
bool Stretch(const Surface& dst, const Rect& dstRect, const Surface& src, const Rect& srcRect,
             const Clip& clip, Fn fn)
{
    int64_t dw = dstRect.Width(), dh = dstRect.Height();
    int64_t sw = srcRect.Width(), sh = srcRect.Height();
    if (dw == 0 || dh == 0 || sw == 0 || sh == 0 || src.Empty()) return false;
    const bool mirrorX = (dw < 0) != (sw < 0), mirrorY = (dh < 0) != (sh < 0);
    const Rect d = Normalized(dstRect), s = Normalized(srcRect);
    dw = d.Width(), dh = d.Height(), sw = s.Width(), sh = s.Height();

    const Surface* source = &src;
    detail::SourceCopy copy;
    int64_t srcLeft = s.left, srcTop = s.top;
    if (src.Overlaps(dst)) {
        Rect need = Intersect(s, src.Bounds());
        if (need.Empty()) return true;
        if (!detail::ClippedBounds(dst, d, clip).Empty()) {
            detail::CopySource(src, need, copy);
            source = &copy.view;
            srcLeft -= copy.originX;
            srcTop -= copy.originY;
        }
    }
    std::vector<int> xs, ys;
    ForEachClipped(dst, d, clip, [&](const Rect& a) {
        MapAxis(a.left, a.right, d.left, dw, srcLeft, sw, mirrorX, source->width, xs);
        MapAxis(a.top, a.bottom, d.top, dh, srcTop, sh, mirrorY, source->height, ys);
        for (int y = a.top; y < a.bottom; ++y) {
            int sy = ys[size_t(y - a.top)];
            if (sy < 0) continue;
            uint32_t* drow = dst.Row(y);
            const uint32_t* srow = source->Row(sy);
            for (int x = a.left; x < a.right; ++x) {
                int sx = xs[size_t(x - a.left)];
                if (sx >= 0) fn(drow[x], srow[sx], x, y);
            }
        }
    });
    return true;
}

}  // namespace

void PatBlt(const Surface& dst, const Rect& r, const Brush& brush, uint32_t rop, const Clip& clip)
{
    if (RopUsesSource(rop)) return;
    Rect n = Normalized(r);
    BitBlt(dst, n.left, n.top, SaturateInt(n.Width()), SaturateInt(n.Height()), Surface{}, 0, 0,
           rop, brush, clip);
}

bool BitBlt(const Surface& dst, int x, int y, int w, int h, const Surface& src, int sx, int sy,
            uint32_t rop, const Brush& brush, const Clip& clip)
{
    if (w < 0 || h < 0) return false;
    const uint8_t table = RopIndex(rop);
    const bool needSrc = RopUsesSource(rop);
    if (needSrc && src.Empty()) return false;
    if (table == 0xAA) return true;  // D: leaves the destination alone

    Rect area = Rect::FromXYWH(x, y, w, h);
    const int64_t offX = int64_t(x) - sx, offY = int64_t(y) - sy;
    const Surface* source = needSrc ? &src : nullptr;
    int64_t srcOffX = offX, srcOffY = offY;
    detail::SourceCopy copy;
    if (needSrc) {
        // Only where the source exists.
        area = Intersect(area, Rect64(offX, offY, offX + src.width, offY + src.height));
        if (area.Empty()) return true;
        bool singleCopy = table == 0xCC && clip.Rects().size() == 1 && src.stride == dst.stride;
        if (src.Overlaps(dst) && !singleCopy) {
            Rect b = detail::ClippedBounds(dst, area, clip);
            if (b.Empty()) return true;
            Rect need = Offset(b, int(-offX), int(-offY));
            detail::CopySource(src, need, copy);
            source = &copy.view;
            srcOffX = offX + copy.originX;
            srcOffY = offY + copy.originY;
        }
    }

    if (table == 0xCC) {
        ForEachClipped(dst, area, clip, [&](const Rect& a) {
            const size_t bytes = size_t(a.Width()) * 4;
            auto srcRow = [&](int yy) { return source->Row(int(yy - srcOffY)) + (a.left - srcOffX); };
            // Within one surface, walk rows so that no row is overwritten before it is read.
            bool reverse = (dst.Row(a.top) + a.left > srcRow(a.top)) == (dst.stride > 0);
            for (int i = 0; i < a.bottom - a.top; ++i) {
                int yy = reverse ? a.bottom - 1 - i : a.top + i;
                std::memmove(dst.Row(yy) + a.left, srcRow(yy), bytes);
            }
        });
        return true;
    }
    if (!detail::HasPattern(brush) && (table == 0xF0 || table == 0x00 || table == 0xFF)) {
        const uint32_t v = table == 0xF0 ? brush.colour : table == 0xFF ? 0x00FFFFFF : 0;
        ForEachClipped(dst, area, clip, [&](const Rect& a) {
            for (int yy = a.top; yy < a.bottom; ++yy)
                std::fill_n(dst.Row(yy) + a.left, a.Width(), v);
        });
        return true;
    }
    detail::DispatchRop(table, [&](auto op, uint32_t mask) {
        ForEachClipped(dst, area, clip, [&](const Rect& a) {
            RopRows(dst, a, source, srcOffX, srcOffY, brush, op, mask);
        });
    });
    return true;
}

bool StretchBlt(const Surface& dst, const Rect& dstRect, const Surface& src, const Rect& srcRect,
                uint32_t rop, const Brush& brush, const Clip& clip)
{
    const uint8_t table = RopIndex(rop);
    if (!RopUsesSource(rop)) {
        if (dstRect.Width() == 0 || dstRect.Height() == 0) return false;
        PatBlt(dst, Normalized(dstRect), brush, rop, clip);
        return true;
    }
    bool ok = false;
    const bool pattern = detail::HasPattern(brush);
    detail::DispatchRop(table, [&](auto op, uint32_t mask) {
        ok = Stretch(dst, dstRect, src, srcRect, clip, [&](uint32_t& d, uint32_t s, int x, int y) {
            uint32_t p = pattern ? detail::PatternAt(brush, x, y) : brush.colour;
            d = op(p, s, d) & mask;
        });
    });
    return ok;
}

bool TransparentBlt(const Surface& dst, const Rect& dstRect, const Surface& src,
                    const Rect& srcRect, Colour key, const Clip& clip)
{
    key &= 0x00FFFFFF;
    return Stretch(dst, dstRect, src, srcRect, clip, [key](uint32_t& d, uint32_t s, int, int) {
        if ((s & 0x00FFFFFF) != key) d = s;
    });
}

bool AlphaBlend(const Surface& dst, const Rect& dstRect, const Surface& src, const Rect& srcRect,
                uint8_t constantAlpha, bool perPixel, const Clip& clip)
{
    const uint32_t ca = constantAlpha;
    return Stretch(dst, dstRect, src, srcRect, clip, [=](uint32_t& d, uint32_t s, int, int) {
        // Source channels (premultiplied when perPixel) scaled by the constant alpha.
        auto scale = [](uint32_t v, uint32_t a) { return (v * a + 127) / 255; };
        uint32_t sa = perPixel ? scale(s >> 24, ca) : ca;
        uint32_t out = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            uint32_t sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
            uint32_t v = perPixel ? scale(sc, ca) + scale(dc, 255 - sa)
                                  : scale(sc, ca) + scale(dc, 255 - ca);
            out |= std::min<uint32_t>(v, 255) << shift;
        }
        d = out;
    });
}

}  // namespace gfx
