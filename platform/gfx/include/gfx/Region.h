// Regions: sets of pixels kept as disjoint rectangles.
//
// A Region is always in canonical banded form: rectangles sorted by top then left, grouped in
// horizontal bands of equal top/bottom, no two touching in a band, and vertically adjacent bands
// with identical spans merged. Equal pixel sets therefore compare equal. Windows' visible and
// update regions are built from these.
#pragma once

#include <span>
#include <vector>

#include "gfx/Geometry.h"
#include "gfx/Surface.h"

namespace gfx {

class Region {
public:
    Region() = default;
    Region(const Rect& r);  // NOLINT: a rectangle is a region
    // Any rectangles, overlapping or not; empty ones are ignored.
    static Region FromRects(std::span<const Rect> rects);

    bool Empty() const { return rects_.empty(); }
    Rect Bounds() const;
    bool Contains(int x, int y) const;
    // True when some pixel of r is in the region.
    bool Intersects(const Rect& r) const;
    std::span<const Rect> Rects() const { return rects_; }
    Clip AsClip() const { return Clip(std::span<const Rect>(rects_)); }
    operator Clip() const { return AsClip(); }  // NOLINT: regions are clips
    int64_t Area() const;  // saturates at INT64_MAX

    Region& Union(const Region& o);
    Region& Intersect(const Region& o);
    Region& Subtract(const Region& o);
    Region& Xor(const Region& o);
    Region& Offset(int dx, int dy);
    void Clear() { rects_.clear(); }
    // Becomes the rectangle, in the room it already has.
    void Assign(const Rect& r)
    {
        rects_.clear();
        if (!r.Empty()) rects_.push_back(r);
    }

    friend Region operator|(Region a, const Region& b) { return a.Union(b); }
    friend Region operator&(Region a, const Region& b) { return a.Intersect(b); }
    friend Region operator-(Region a, const Region& b) { return a.Subtract(b); }
    friend Region operator^(Region a, const Region& b) { return a.Xor(b); }
    friend bool operator==(const Region&, const Region&) = default;

private:
    enum class Op { Or, And, Sub, Xor };
    static std::vector<Rect> Combine(std::span<const Rect> a, std::span<const Rect> b, Op op);
    std::vector<Rect> rects_;
};

}  // namespace gfx
