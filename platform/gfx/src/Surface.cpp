#include "gfx/Surface.h"

#include <stdexcept>

namespace gfx {

Surface Surface::Sub(const Rect& r) const
{
    Rect c = Intersect(r, Bounds());
    if (c.Empty() || !pixels) return {};
    return {Row(c.top) + c.left, int(c.Width()), int(c.Height()), stride};
}

bool Surface::Overlaps(const Surface& o) const
{
    if (Empty() || o.Empty()) return false;
    auto range = [](const Surface& s, uintptr_t& lo, uintptr_t& hi) {
        const uint32_t* first = s.Row(0);
        const uint32_t* last = s.Row(s.height - 1);
        const uint32_t* a = std::min(first, last);
        const uint32_t* b = std::max(first, last) + s.width;
        lo = reinterpret_cast<uintptr_t>(a);
        hi = reinterpret_cast<uintptr_t>(b);
    };
    uintptr_t alo, ahi, blo, bhi;
    range(*this, alo, ahi);
    range(o, blo, bhi);
    return alo < bhi && blo < ahi;
}

bool Bitmap::ValidSize(int width, int height)
{
    return width > 0 && height > 0 && width <= kMaxBitmapSide && height <= kMaxBitmapSide &&
           int64_t(width) * height <= kMaxBitmapPixels;
}

Bitmap::Bitmap(int width, int height, uint32_t fill)
{
    if (!ValidSize(width, height)) throw std::length_error("gfx::Bitmap: bad size");
    width_ = width;
    height_ = height;
    pixels_.assign(size_t(width) * size_t(height), fill);
}

std::optional<Bitmap> Bitmap::Create(int width, int height, uint32_t fill)
{
    if (!ValidSize(width, height)) return std::nullopt;
    return Bitmap(width, height, fill);
}

void Convert32To565(const Surface& src, const Surface16& dst, const Rect& r)
{
    if (src.Empty() || !dst.pixels) return;
    Rect c = Intersect(Intersect(r, src.Bounds()), dst.Bounds());
    for (int y = c.top; y < c.bottom; ++y) {
        const uint32_t* s = src.Row(y);
        uint16_t* d = dst.Row(y);
        for (int x = c.left; x < c.right; ++x) d[x] = To565(s[x]);
    }
}

void Convert565To32(const Surface16& src, const Surface& dst, const Rect& r)
{
    if (dst.Empty() || !src.pixels) return;
    Rect c = Intersect(Intersect(r, src.Bounds()), dst.Bounds());
    for (int y = c.top; y < c.bottom; ++y) {
        const uint16_t* s = src.Row(y);
        uint32_t* d = dst.Row(y);
        for (int x = c.left; x < c.right; ++x) d[x] = From565(s[x]);
    }
}

}  // namespace gfx
