// Helpers shared by the drawing and blitting code (not part of the public interface).
#pragma once

#include <cstring>
#include <vector>

#include "gfx/Blit.h"
#include "gfx/Surface.h"

namespace gfx::detail {

// Call fn(rect) for each part of area that lies inside the surface and a clip rectangle.
template <class F>
void ForEachClipped(const Surface& dst, const Rect& area, const Clip& clip, F&& fn)
{
    if (dst.Empty()) return;
    Rect a = Intersect(area, dst.Bounds());
    if (a.Empty()) return;
    for (const Rect& c : clip.Rects()) {
        Rect part = Intersect(a, c);
        if (!part.Empty()) fn(part);
    }
}

// The bounding box of what ForEachClipped would visit.
inline Rect ClippedBounds(const Surface& dst, const Rect& area, const Clip& clip)
{
    Rect b{};
    ForEachClipped(dst, area, clip, [&](const Rect& r) { b = BoundingUnion(b, r); });
    return b;
}

inline int64_t FloorMod(int64_t a, int64_t m)
{
    int64_t r = a % m;
    return r < 0 ? r + m : r;
}

inline uint32_t PatternAt(const Brush& b, int x, int y)
{
    const Surface& p = *b.pattern;
    int px = int(FloorMod(int64_t(x) - b.origin.x, p.width));
    int py = int(FloorMod(int64_t(y) - b.origin.y, p.height));
    return p.Row(py)[px];
}

inline bool HasPattern(const Brush& b) { return b.pattern && !b.pattern->Empty(); }

// Call k(op, mask) with a function object for the ROP3 table t: op(p, s, d) -> result, and the
// mask to apply to the result (SRCCOPY keeps the high byte, computed colours clear it).
template <class K>
void DispatchRop(uint8_t t, K&& k)
{
    constexpr uint32_t kColour = 0x00FFFFFF;
    switch (t) {
    case 0xCC: k([](uint32_t, uint32_t s, uint32_t) { return s; }, ~0u); break;
    case 0x88: k([](uint32_t, uint32_t s, uint32_t d) { return s & d; }, kColour); break;
    case 0xEE: k([](uint32_t, uint32_t s, uint32_t d) { return s | d; }, kColour); break;
    case 0x66: k([](uint32_t, uint32_t s, uint32_t d) { return s ^ d; }, kColour); break;
    case 0x44: k([](uint32_t, uint32_t s, uint32_t d) { return s & ~d; }, kColour); break;
    case 0x33: k([](uint32_t, uint32_t s, uint32_t) { return ~s; }, kColour); break;
    case 0x11: k([](uint32_t, uint32_t s, uint32_t d) { return ~(s | d); }, kColour); break;
    case 0xC0: k([](uint32_t p, uint32_t s, uint32_t) { return p & s; }, kColour); break;
    case 0xBB: k([](uint32_t, uint32_t s, uint32_t d) { return ~s | d; }, kColour); break;
    case 0xF0: k([](uint32_t p, uint32_t, uint32_t) { return p; }, kColour); break;
    case 0x5A: k([](uint32_t p, uint32_t, uint32_t d) { return p ^ d; }, kColour); break;
    case 0x55: k([](uint32_t, uint32_t, uint32_t d) { return ~d; }, kColour); break;
    case 0x00: k([](uint32_t, uint32_t, uint32_t) { return 0u; }, kColour); break;
    case 0xFF: k([](uint32_t, uint32_t, uint32_t) { return ~0u; }, kColour); break;
    default:
        k([t](uint32_t p, uint32_t s, uint32_t d) { return ApplyRop3(t, p, s, d); }, kColour);
        break;
    }
}

// A private copy of src's pixels in rect r (which must lie inside src), for operations whose
// source shares memory with their destination.
struct SourceCopy {
    Bitmap copy;
    Surface view;
    int originX = 0, originY = 0;  // src coordinates of the copy's (0, 0)
};
inline void CopySource(const Surface& src, const Rect& r, SourceCopy& out)
{
    out.copy = Bitmap(int(r.Width()), int(r.Height()));
    out.view = out.copy.View();
    out.originX = r.left;
    out.originY = r.top;
    for (int y = r.top; y < r.bottom; ++y)
        std::memcpy(out.view.Row(y - r.top), src.Row(y) + r.left, size_t(r.Width()) * 4);
}

}  // namespace gfx::detail
