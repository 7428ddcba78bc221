#include "gfx/Draw.h"

#include <algorithm>
#include <cmath>

#include "Raster.h"

namespace gfx {

using detail::ForEachClipped;

void FillRect(const Surface& dst, const Rect& r, Colour c, const Clip& clip)
{
    ForEachClipped(dst, r, clip, [&](const Rect& a) {
        for (int y = a.top; y < a.bottom; ++y) std::fill_n(dst.Row(y) + a.left, a.Width(), c);
    });
}

void FillRect(const Surface& dst, const Rect& r, const Brush& brush, const Clip& clip)
{
    if (!detail::HasPattern(brush)) return FillRect(dst, r, brush.colour, clip);
    PatBlt(dst, r, brush, kRopPatCopy, clip);
}

namespace {

// 1-pixel Bresenham line from a up to (not including) b, computed per pixel in 128-bit
// arithmetic so that only the pixels inside each clip rectangle are visited.
void ThinLine(const Surface& dst, Point a, Point b, Colour c, const Clip& clip, bool dashed,
              int phase)
{
    const int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
    const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    const bool xMajor = adx >= ady;
    const int64_t n = xMajor ? adx : ady;  // pixels drawn
    if (n == 0) return;
    const int64_t major0 = xMajor ? a.x : a.y, minor0 = xMajor ? a.y : a.x;
    const int majorStep = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const int minorStep = (xMajor ? dy : dx) < 0 ? -1 : 1;
    const int64_t minorLen = xMajor ? ady : adx;
    constexpr int period = kDashOn + kDashOff;

    ForEachClipped(dst, Rect::Everything(), clip, [&](const Rect& cr) {
        int64_t lo = xMajor ? cr.left : cr.top, hi = xMajor ? cr.right : cr.bottom;  // [lo, hi)
        // Steps i in [0, n) whose major coordinate major0 + i * step lies in [lo, hi).
        int64_t i0, i1;
        if (majorStep > 0) i0 = lo - major0, i1 = hi - 1 - major0;
        else i0 = major0 - (hi - 1), i1 = major0 - lo;
        i0 = std::max<int64_t>(i0, 0);
        i1 = std::min<int64_t>(i1, n - 1);
        for (int64_t i = i0; i <= i1; ++i) {
            if (dashed && (phase + i) % period >= kDashOn) continue;
            __int128 num = __int128(2) * i * minorLen + n;
            int64_t off = int64_t(num / (2 * __int128(n)));
            int64_t mj = major0 + i * majorStep, mn = minor0 + off * minorStep;
            int64_t x = xMajor ? mj : mn, y = xMajor ? mn : mj;
            if (x >= cr.left && x < cr.right && y >= cr.top && y < cr.bottom)
                dst.Row(int(y))[x] = c;
        }
    });
}

// Clip segment p0-p1 to box (Liang-Barsky). Returns false when nothing is left.
bool ClipSegment(double& x0, double& y0, double& x1, double& y1, double l, double t, double r,
                 double b)
{
    double t0 = 0, t1 = 1, dx = x1 - x0, dy = y1 - y0;
    auto edge = [&](double p, double q) {
        if (p == 0) return q >= 0;
        double u = q / p;
        if (p < 0) {
            if (u > t1) return false;
            t0 = std::max(t0, u);
        } else {
            if (u < t0) return false;
            t1 = std::min(t1, u);
        }
        return true;
    };
    if (!edge(-dx, x0 - l) || !edge(dx, r - x0) || !edge(-dy, y0 - t) || !edge(dy, b - y0))
        return false;
    double nx0 = x0 + t0 * dx, ny0 = y0 + t0 * dy;
    x1 = x0 + t1 * dx, y1 = y0 + t1 * dy;
    x0 = nx0, y0 = ny0;
    return true;
}

// A wide pen: every pixel whose centre is closer than width/2 to the segment. The segment is
// first cut to the clip rectangle grown by the radius, which changes no pixel inside the clip.
void WideLine(const Surface& dst, Point a, Point b, const Pen& pen, const Clip& clip)
{
    const double r = std::min(pen.width, 1 << 20) / 2.0, r2 = r * r;
    // Odd widths centre on the pixel, even widths on its top-left corner, so that a horizontal
    // or vertical line is exactly `width` pixels thick.
    const double c = (int(r * 2) & 1) ? 0.5 : 0.0;
    ForEachClipped(dst, Rect::Everything(), clip, [&](const Rect& cr) {
        double x0 = a.x + c, y0 = a.y + c, x1 = b.x + c, y1 = b.y + c;
        if (!ClipSegment(x0, y0, x1, y1, cr.left - r - 1, cr.top - r - 1, cr.right + r + 1,
                         cr.bottom + r + 1))
            return;
        const double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
        auto inside = [&](int x, int y) {
            double px = x + 0.5 - x0, py = y + 0.5 - y0;
            double t = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.0, 1.0) : 0.0;
            double ex = px - t * dx, ey = py - t * dy;
            return ex * ex + ey * ey < r2;
        };
        int top = std::max<int>(cr.top, int(std::floor(std::min(y0, y1) - r)));
        int bottom = std::min<int>(cr.bottom, int(std::ceil(std::max(y0, y1) + r)) + 1);
        for (int y = top; y < bottom; ++y) {
            // The shape is convex: start at the segment point nearest this row, grow both ways.
            double py = y + 0.5;
            double t = dy != 0 ? std::clamp((py - y0) / dy, 0.0, 1.0) : 0.0;
            int sx = int(std::floor(x0 + t * dx));
            int start = INT_MIN;
            for (int k : {0, -1, 1})
                if (inside(sx + k, y)) {
                    start = sx + k;
                    break;
                }
            if (start == INT_MIN) continue;
            // Only the part inside the clip matters; the row's span is an interval, so it
            // reaches the clip exactly when it covers the clip's nearest column.
            start = std::clamp(start, cr.left, cr.right - 1);
            if (!inside(start, y)) continue;
            int left = start, right = start + 1;
            while (left > cr.left && inside(left - 1, y)) --left;
            while (right < cr.right && inside(right, y)) ++right;
            uint32_t* row = dst.Row(y);
            for (int x = left; x < right; ++x) row[x] = pen.colour;
        }
    });
}

}  // namespace

void DrawLine(const Surface& dst, Point from, Point to, const Pen& pen, const Clip& clip,
              int* dashPhase)
{
    if (pen.style == kPenNull || dst.Empty()) return;
    if (pen.width > 1) {
        WideLine(dst, from, to, pen, clip);
        return;
    }
    const bool dashed = pen.style == kPenDash;
    int phase = dashPhase ? *dashPhase : 0;
    ThinLine(dst, from, to, pen.colour, clip, dashed, phase);
    if (dashPhase && dashed) {
        int64_t n = std::max(std::abs(int64_t(to.x) - from.x), std::abs(int64_t(to.y) - from.y));
        *dashPhase = int((phase + n) % (kDashOn + kDashOff));
    }
}

void DrawRectangle(const Surface& dst, const Rect& rect, const std::optional<Pen>& pen,
                   const std::optional<Brush>& brush, const Clip& clip)
{
    const Rect r = Normalized(rect);
    if (r.Empty()) return;
    if (!pen || pen->style == kPenNull) {
        if (brush) FillRect(dst, {r.left, r.top, r.right - 1, r.bottom - 1}, *brush, clip);
        return;
    }
    const int w = std::max(1, pen->width);
    auto in = [](int v, int64_t d) { return SaturateInt(int64_t(v) + d); };
    const Rect inner{in(r.left, w), in(r.top, w), in(r.right, -w), in(r.bottom, -w)};
    if (brush && !inner.Empty()) FillRect(dst, inner, *brush, clip);
    if (pen->style == kPenDash && w == 1) {
        int phase = 0;
        const Point tl{r.left, r.top}, tr{r.right - 1, r.top}, br{r.right - 1, r.bottom - 1},
            bl{r.left, r.bottom - 1};
        if (r.Width() == 1 || r.Height() == 1) {
            DrawLine(dst, tl, br, *pen, clip, &phase);
            // The end point is part of a degenerate rectangle.
            FillRect(dst, {br.x, br.y, br.x + 1, br.y + 1}, pen->colour, clip);
            return;
        }
        DrawLine(dst, tl, tr, *pen, clip, &phase);
        DrawLine(dst, tr, br, *pen, clip, &phase);
        DrawLine(dst, br, bl, *pen, clip, &phase);
        DrawLine(dst, bl, tl, *pen, clip, &phase);
        return;
    }
    if (inner.Empty()) {  // the outline covers everything
        FillRect(dst, r, pen->colour, clip);
        return;
    }
    FillRect(dst, {r.left, r.top, r.right, inner.top}, pen->colour, clip);
    FillRect(dst, {r.left, inner.bottom, r.right, r.bottom}, pen->colour, clip);
    FillRect(dst, {r.left, inner.top, inner.left, inner.bottom}, pen->colour, clip);
    FillRect(dst, {inner.right, inner.top, r.right, inner.bottom}, pen->colour, clip);
}

void GradientFillRect(const Surface& dst, const Rect& rect, Colour16 c1, Colour16 c2,
                      bool vertical, const Clip& clip)
{
    const Rect r = Normalized(rect);
    if (r.Empty()) return;
    const int64_t n = vertical ? r.Height() : r.Width();
    const int64_t start = vertical ? r.top : r.left;
    auto colourAt = [&](int64_t pos) {
        const int64_t i = pos - start;
        auto channel = [&](int64_t a, int64_t b) -> uint32_t {
            int64_t v = n > 1 ? a + (b - a) * i / (n - 1) : a;
            return uint32_t(std::clamp<int64_t>(v, 0, 0xFFFF) >> 8);
        };
        return (channel(c1.r, c2.r) << 16) | (channel(c1.g, c2.g) << 8) | channel(c1.b, c2.b);
    };
    std::vector<uint32_t> row;
    ForEachClipped(dst, r, clip, [&](const Rect& a) {
        if (vertical) {
            for (int y = a.top; y < a.bottom; ++y)
                std::fill_n(dst.Row(y) + a.left, a.Width(), colourAt(y));
            return;
        }
        row.resize(size_t(a.Width()));
        for (int x = a.left; x < a.right; ++x) row[size_t(x - a.left)] = colourAt(x);
        for (int y = a.top; y < a.bottom; ++y) std::copy(row.begin(), row.end(), dst.Row(y) + a.left);
    });
}

}  // namespace gfx
