// Points, sizes and rectangles in device pixels.
//
// Rectangles are half-open like a Win32 RECT: {left, top, right, bottom} covers the pixels
// left <= x < right, top <= y < bottom. A rectangle with right <= left or bottom <= top is empty.
// Any int values are allowed; the helpers never overflow.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>

namespace gfx {

struct Point {
    int x = 0, y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    int cx = 0, cy = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// Clamp a 64-bit intermediate back into int.
constexpr int SaturateInt(int64_t v)
{
    return v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : static_cast<int>(v);
}

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;

    constexpr bool Empty() const { return right <= left || bottom <= top; }
    // Width and height are 64-bit so that {INT_MIN, .., INT_MAX, ..} is measurable.
    constexpr int64_t Width() const { return int64_t(right) - left; }
    constexpr int64_t Height() const { return int64_t(bottom) - top; }
    constexpr bool Contains(int x, int y) const
    {
        return x >= left && x < right && y >= top && y < bottom;
    }
    // True when every pixel of r lies in this rectangle (an empty r is contained everywhere).
    constexpr bool Contains(const Rect& r) const
    {
        return r.Empty() ||
               (r.left >= left && r.right <= right && r.top >= top && r.bottom <= bottom);
    }
    friend bool operator==(const Rect&, const Rect&) = default;

    // The rectangle covering everything: the "no clipping" clip.
    static constexpr Rect Everything() { return {INT_MIN, INT_MIN, INT_MAX, INT_MAX}; }
    // Rectangle from origin and extent, saturating at the int range.
    static constexpr Rect FromXYWH(int x, int y, int w, int h)
    {
        return {x, y, SaturateInt(int64_t(x) + w), SaturateInt(int64_t(y) + h)};
    }
};

// The common part of two rectangles; an empty result is normalised to {0,0,0,0}.
constexpr Rect Intersect(const Rect& a, const Rect& b)
{
    Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    return r.Empty() ? Rect{} : r;
}

// The smallest rectangle holding both; empty inputs are ignored.
constexpr Rect BoundingUnion(const Rect& a, const Rect& b)
{
    if (a.Empty()) return b.Empty() ? Rect{} : b;
    if (b.Empty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// Move a rectangle, saturating at the int range.
constexpr Rect Offset(const Rect& r, int dx, int dy)
{
    return {SaturateInt(int64_t(r.left) + dx), SaturateInt(int64_t(r.top) + dy),
            SaturateInt(int64_t(r.right) + dx), SaturateInt(int64_t(r.bottom) + dy)};
}

// Swap edges so that left <= right and top <= bottom (GDI accepts rectangles given either way).
constexpr Rect Normalized(const Rect& r)
{
    return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
            std::max(r.top, r.bottom)};
}

}  // namespace gfx
