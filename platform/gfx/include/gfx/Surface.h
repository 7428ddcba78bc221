// Pixel surfaces.
//
// A 32-bit pixel is a uint32_t holding 0x00RRGGBB, which in memory is the B, G, R, X byte order
// of a 32-bit Windows DIB. The high byte is not colour: plain copies (SRCCOPY, stretching, the
// codecs) carry it through, so a 32-bit image can keep an alpha channel there; operations that
// compute a colour write it as 0. Note that a COLORREF is 0x00BBGGRR: convert with
// FromColorRef / ToColorRef.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "gfx/Geometry.h"

namespace gfx {

using Colour = uint32_t;

constexpr Colour Rgb(uint8_t r, uint8_t g, uint8_t b)
{
    return (Colour(r) << 16) | (Colour(g) << 8) | b;
}
constexpr uint8_t RedOf(Colour c) { return uint8_t(c >> 16); }
constexpr uint8_t GreenOf(Colour c) { return uint8_t(c >> 8); }
constexpr uint8_t BlueOf(Colour c) { return uint8_t(c); }
constexpr Colour FromColorRef(uint32_t cr)
{
    return Rgb(uint8_t(cr), uint8_t(cr >> 8), uint8_t(cr >> 16));
}
constexpr uint32_t ToColorRef(Colour c)
{
    return uint32_t(RedOf(c)) | (uint32_t(GreenOf(c)) << 8) | (uint32_t(BlueOf(c)) << 16);
}

// Largest bitmap side and pixel count that anything in gfx allocates.
constexpr int kMaxBitmapSide = 32768;
constexpr int64_t kMaxBitmapPixels = int64_t(1) << 26;  // 256 MiB of 32-bit pixels

// A non-owning view of 32-bit pixels. Row y starts at pixels + y * stride; the stride is in
// pixels and may be negative (a bottom-up DIB seen top-down), and may exceed the width.
struct Surface {
    uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    ptrdiff_t stride = 0;

    bool Empty() const { return pixels == nullptr || width <= 0 || height <= 0; }
    Rect Bounds() const { return {0, 0, width, height}; }
    uint32_t* Row(int y) const { return pixels + ptrdiff_t(y) * stride; }
    // Checked accessors for tests and slow paths: out-of-range reads give 0, writes are dropped.
    uint32_t Get(int x, int y) const
    {
        return Bounds().Contains(x, y) && pixels ? Row(y)[x] : 0;
    }
    void Set(int x, int y, uint32_t v) const
    {
        if (Bounds().Contains(x, y) && pixels) Row(y)[x] = v;
    }
    // The part of this surface inside r (clipped to the surface), as its own view.
    Surface Sub(const Rect& r) const;
    // True when the two views may share pixel memory.
    bool Overlaps(const Surface& other) const;
};

// An owning 32-bit image. Sizes are validated: use Create for sizes from outside.
class Bitmap {
public:
    Bitmap() = default;
    // Throws std::length_error when the size is not 1..kMaxBitmapSide or too many pixels.
    Bitmap(int width, int height, uint32_t fill = 0);
    static std::optional<Bitmap> Create(int width, int height, uint32_t fill = 0);
    static bool ValidSize(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return pixels_.empty(); }
    Surface View() { return {pixels_.data(), width_, height_, width_}; }
    // A view of const pixels is still a Surface (views are plain); do not write through it.
    Surface View() const
    {
        return {const_cast<uint32_t*>(pixels_.data()), width_, height_, width_};
    }
    uint32_t* Data() { return pixels_.data(); }
    const uint32_t* Data() const { return pixels_.data(); }
    uint32_t Get(int x, int y) const { return View().Get(x, y); }
    void Set(int x, int y, uint32_t v) { View().Set(x, y, v); }

private:
    int width_ = 0, height_ = 0;
    std::vector<uint32_t> pixels_;
};

// The rectangles an operation may touch: one rectangle, or the disjoint rectangles of a Region.
// A Clip is a cheap view; one made from a Region must not outlive it. The surface bounds always
// clip in addition, and an empty region clips everything away.
class Clip {
public:
    Clip(const Rect& r) : one_(r) {}  // NOLINT: a rectangle is a clip
    Clip(std::span<const Rect> rects) : many_(rects), isMany_(true) {}  // rects must be disjoint
    Clip(const Clip& o) : one_(o.one_), many_(o.many_), isMany_(o.isMany_) {}
    Clip& operator=(const Clip& o)
    {
        one_ = o.one_, many_ = o.many_, isMany_ = o.isMany_;
        return *this;
    }
    static Clip All() { return Clip(Rect::Everything()); }
    std::span<const Rect> Rects() const
    {
        return isMany_ ? many_ : std::span<const Rect>(&one_, 1);
    }

private:
    Rect one_{};
    std::span<const Rect> many_{};
    bool isMany_ = false;
};

// 16-bit RGB565 pixels (a 16-bit framebuffer), same layout rules as Surface.
struct Surface16 {
    uint16_t* pixels = nullptr;
    int width = 0, height = 0;
    ptrdiff_t stride = 0;
    Rect Bounds() const { return {0, 0, width, height}; }
    uint16_t* Row(int y) const { return pixels + ptrdiff_t(y) * stride; }
};

// 32 -> 565 keeps the high bits of each channel; 565 -> 32 replicates the high bits into the
// low ones, so white stays 0xFFFFFF and a round trip of a 565 value is exact.
constexpr uint16_t To565(Colour c)
{
    return uint16_t(((c >> 8) & 0xF800) | ((c >> 5) & 0x07E0) | ((c >> 3) & 0x001F));
}
constexpr Colour From565(uint16_t v)
{
    uint32_t r = (v >> 11) & 0x1F, g = (v >> 5) & 0x3F, b = v & 0x1F;
    return Rgb(uint8_t((r << 3) | (r >> 2)), uint8_t((g << 2) | (g >> 4)),
               uint8_t((b << 3) | (b >> 2)));
}
// Convert the pixels of rect r (clipped to both surfaces), at the same coordinates in each.
void Convert32To565(const Surface& src, const Surface16& dst, const Rect& r);
void Convert565To32(const Surface16& src, const Surface& dst, const Rect& r);

}  // namespace gfx
