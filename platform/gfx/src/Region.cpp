#include "gfx/Region.h"

#include <algorithm>
#include <cstdint>

namespace gfx {

namespace {

struct Span {
    int left, right;
};

// The x spans of the rectangles covering the band [top, bottom), merged and sorted.
void SpansInBand(std::span<const Rect> rects, int top, int bottom, std::vector<Span>& out)
{
    out.clear();
    for (const Rect& r : rects)
        if (r.top <= top && r.bottom >= bottom) out.push_back({r.left, r.right});
    std::sort(out.begin(), out.end(), [](Span a, Span b) { return a.left < b.left; });
    size_t n = 0;
    for (const Span& s : out) {
        if (n > 0 && s.left <= out[n - 1].right)
            out[n - 1].right = std::max(out[n - 1].right, s.right);
        else
            out[n++] = s;
    }
    out.resize(n);
}

bool Inside(const std::vector<Span>& spans, size_t& cursor, int x)
{
    while (cursor < spans.size() && spans[cursor].right <= x) ++cursor;
    return cursor < spans.size() && spans[cursor].left <= x;
}

}  // namespace

Region::Region(const Rect& r)
{
    if (!r.Empty()) rects_.push_back(r);
}

Region Region::FromRects(std::span<const Rect> rects)
{
    Region out;
    out.rects_ = Combine(rects, {}, Op::Or);
    return out;
}

// Sweep the bands between all distinct y edges; in each band evaluate the boolean operation on
// the x spans of both inputs, then merge bands that continue the one above unchanged.
std::vector<Rect> Region::Combine(std::span<const Rect> a, std::span<const Rect> b, Op op)
{
    std::vector<int> ys;
    for (auto set : {a, b})
        for (const Rect& r : set)
            if (!r.Empty()) ys.push_back(r.top), ys.push_back(r.bottom);
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

    std::vector<Rect> out;
    std::vector<Span> sa, sb, res, prev;
    size_t prevStart = 0;  // index in out of the previous band's first rectangle
    int prevBottom = 0;
    bool havePrev = false;
    for (size_t i = 0; i + 1 < ys.size(); ++i) {
        int top = ys[i], bottom = ys[i + 1];
        SpansInBand(a, top, bottom, sa);
        SpansInBand(b, top, bottom, sb);
        // Candidate x edges of this band.
        std::vector<int> xs;
        for (auto* v : {&sa, &sb})
            for (const Span& s : *v) xs.push_back(s.left), xs.push_back(s.right);
        std::sort(xs.begin(), xs.end());
        xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
        res.clear();
        size_t ca = 0, cb = 0;
        for (size_t j = 0; j + 1 < xs.size(); ++j) {
            bool ina = Inside(sa, ca, xs[j]), inb = Inside(sb, cb, xs[j]);
            bool in = op == Op::Or ? (ina || inb)
                    : op == Op::And ? (ina && inb)
                    : op == Op::Sub ? (ina && !inb)
                                    : (ina != inb);
            if (!in) continue;
            if (!res.empty() && res.back().right == xs[j])
                res.back().right = xs[j + 1];
            else
                res.push_back({xs[j], xs[j + 1]});
        }
        if (res.empty()) {
            havePrev = false;
            continue;
        }
        bool same = havePrev && prevBottom == top && prev.size() == res.size() &&
                    std::equal(prev.begin(), prev.end(), res.begin(), [](Span p, Span q) {
                        return p.left == q.left && p.right == q.right;
                    });
        if (same) {
            for (size_t k = prevStart; k < out.size(); ++k) out[k].bottom = bottom;
        } else {
            prevStart = out.size();
            for (const Span& s : res) out.push_back({s.left, top, s.right, bottom});
            prev = res;
        }
        prevBottom = bottom;
        havePrev = true;
    }
    return out;
}

Rect Region::Bounds() const
{
    Rect b{};
    for (const Rect& r : rects_) b = BoundingUnion(b, r);
    return b;
}

bool Region::Contains(int x, int y) const
{
    for (const Rect& r : rects_)
        if (r.Contains(x, y)) return true;
    return false;
}

bool Region::Intersects(const Rect& q) const
{
    for (const Rect& r : rects_)
        if (!gfx::Intersect(r, q).Empty()) return true;
    return false;
}

int64_t Region::Area() const
{
    __int128 a = 0;
    for (const Rect& r : rects_) a += __int128(r.Width()) * r.Height();
    return a > INT64_MAX ? INT64_MAX : int64_t(a);
}

Region& Region::Union(const Region& o)
{
    if (o.Empty()) return *this;
    if (Empty()) return *this = o;
    rects_ = Combine(rects_, o.rects_, Op::Or);
    return *this;
}

Region& Region::Intersect(const Region& o)
{
    rects_ = (Empty() || o.Empty()) ? std::vector<Rect>{} : Combine(rects_, o.rects_, Op::And);
    return *this;
}

Region& Region::Subtract(const Region& o)
{
    if (!Empty() && !o.Empty()) rects_ = Combine(rects_, o.rects_, Op::Sub);
    return *this;
}

Region& Region::Xor(const Region& o)
{
    rects_ = Combine(rects_, o.rects_, Op::Xor);
    return *this;
}

Region& Region::Offset(int dx, int dy)
{
    // Saturation at the int range can squash rectangles together, so re-canonicalise then.
    bool squashed = false;
    for (Rect& r : rects_) {
        Rect m = gfx::Offset(r, dx, dy);
        squashed |= m.Width() != r.Width() || m.Height() != r.Height();
        r = m;
    }
    if (squashed) rects_ = Combine(rects_, {}, Op::Or);
    return *this;
}

}  // namespace gfx
