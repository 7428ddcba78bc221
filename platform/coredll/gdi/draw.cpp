// Drawing: rectangles, lines and shapes with the DC's pen and brush, pixels, and gradients.
#include "gdi.h"

#include <cmath>

using namespace coredll;
using namespace coredll::gdi;

namespace {

// An R2_ mode as a function of pen and destination: bit (P << 1 | D) of (mode - 1).
uint32_t ApplyRop2(int mode, uint32_t p, uint32_t d)
{
    unsigned table = unsigned(mode - 1) & 0xF;
    uint32_t r = 0;
    for (int i = 0; i < 4; ++i)
        if (table & (1u << i)) r |= ((i & 2) ? p : ~p) & ((i & 1) ? d : ~d);
    return r & 0x00FFFFFF;
}

// Draws a shape under the DC's ROP2 mode. `draw(surface, dx, dy, mask)` draws the shape with the
// pen and brush as they are, or in white when mask is set. R2_COPYPEN draws straight onto the
// canvas; other modes draw into scratch images of `bounds` and combine those with what is there.
template <class Draw> void DrawShape(Canvas& c, gfx::Rect bounds, Draw draw)
{
    int mode = c.dc->s.rop2;
    bounds = gfx::Intersect(gfx::Normalized(bounds), c.surface.Bounds());
    if (mode == R2_COPYPEN) {
        draw(c.surface, c.dx, c.dy, false);
        c.touch(bounds);
        return;
    }
    if (bounds.Empty() || !gfx::Bitmap::ValidSize(int(bounds.Width()), int(bounds.Height())))
        return;
    int w = int(bounds.Width()), h = int(bounds.Height());
    gfx::Bitmap mask(w, h, 0), colour(w, h, 0);
    draw(mask.View(), c.dx - bounds.left, c.dy - bounds.top, true);
    draw(colour.View(), c.dx - bounds.left, c.dy - bounds.top, false);
    gfx::Region area = c.clipAll ? gfx::Region(bounds) : c.clipRgn & gfx::Region(bounds);
    for (const gfx::Rect& r : area.Rects()) {
        for (int y = r.top; y < r.bottom; ++y) {
            uint32_t* out = c.surface.Row(y);
            const uint32_t* m = mask.View().Row(y - bounds.top) - bounds.left;
            const uint32_t* s = colour.View().Row(y - bounds.top) - bounds.left;
            for (int x = r.left; x < r.right; ++x)
                if (m[x] & 0x00FFFFFF) out[x] = ApplyRop2(mode, s[x], out[x]);
        }
    }
    c.touch(bounds);
}

gfx::Clip ShiftedClip(const Canvas& c, gfx::Region& holder, int dx, int dy)
{
    if (c.clipAll) return gfx::Clip::All();
    holder = c.clipRgn;
    holder.Offset(dx - c.dx, dy - c.dy);
    return holder.AsClip();
}

// Row y of a w x h rounded rectangle whose corners are quarters of a cw x ch ellipse (an
// ellipse when the corners are as large as the box): pixels [l, r) have their centres inside.
bool RoundSpan(int w, int h, int cw, int ch, int y, int& l, int& r)
{
    if (w <= 0 || h <= 0 || y < 0 || y >= h) return false;
    double rx = std::min(cw, w) / 2.0, ry = std::min(ch, h) / 2.0;
    double cy = y + 0.5, dy = 0;
    if (cy < ry) dy = ry - cy;
    else if (cy > h - ry) dy = cy - (h - ry);
    double inset = 0;
    if (dy > 0 && ry > 0) {
        double t = 1.0 - (dy / ry) * (dy / ry);
        if (t <= 0) return false;
        inset = rx - rx * std::sqrt(t);
    }
    l = std::max(0, int(std::ceil(inset - 0.5)));
    r = w - l;
    return r > l;
}

// A filled and outlined ellipse (corner sizes < 0) or rounded rectangle in box r.
void DrawRound(const gfx::Surface& s, gfx::Rect r, int cornerW, int cornerH,
               const std::optional<gfx::Pen>& pen, const std::optional<gfx::Brush>& brush,
               const gfx::Clip& clip)
{
    int w = int(std::min<int64_t>(r.Width(), 1 << 15)),
        h = int(std::min<int64_t>(r.Height(), 1 << 15));
    // Without a pen GDI fills one pixel less on the right and bottom.
    if (!pen) --w, --h;
    if (w <= 0 || h <= 0) return;
    int cw = cornerW < 0 ? w : cornerW, ch = cornerH < 0 ? h : cornerH;
    int pw = pen ? std::max(1, pen->width) : 0;
    for (int y = 0; y < h; ++y) {
        int ol, orr;
        if (!RoundSpan(w, h, cw, ch, y, ol, orr)) continue;
        int il = 0, ir = 0;
        bool inner = RoundSpan(w - 2 * pw, h - 2 * pw, std::max(0, cw - 2 * pw),
                               std::max(0, ch - 2 * pw), y - pw, il, ir);
        il += pw, ir += pw;
        int top = r.top + y;
        if (brush && inner)
            gfx::FillRect(s, gfx::Rect{r.left + il, top, r.left + ir, top + 1}, *brush, clip);
        if (!pen) continue;
        if (!inner) {
            gfx::FillRect(s, gfx::Rect{r.left + ol, top, r.left + orr, top + 1}, pen->colour, clip);
        } else {
            gfx::FillRect(s, gfx::Rect{r.left + ol, top, r.left + il, top + 1}, pen->colour, clip);
            gfx::FillRect(s, gfx::Rect{r.left + ir, top, r.left + orr, top + 1}, pen->colour, clip);
        }
    }
}

// Scan-line fill of a polygon at pixel centres (ALTERNATE or WINDING).
void FillPolygon(const gfx::Surface& s, const std::vector<gfx::Point>& pts, bool winding,
                 const gfx::Brush& brush, const gfx::Clip& clip)
{
    if (pts.size() < 3) return;
    int top = INT32_MAX, bottom = INT32_MIN;
    for (const gfx::Point& p : pts) top = std::min(top, p.y), bottom = std::max(bottom, p.y);
    top = std::max(top, 0);
    bottom = std::min(bottom, s.height);
    struct Cross { double x; int dir; };
    std::vector<Cross> xs;
    for (int y = top; y < bottom; ++y) {
        double cy = y + 0.5;
        xs.clear();
        for (size_t i = 0; i < pts.size(); ++i) {
            gfx::Point a = pts[i], b = pts[(i + 1) % pts.size()];
            if (a.y == b.y) continue;
            int dir = a.y < b.y ? 1 : -1;
            if (a.y > b.y) std::swap(a, b);
            if (cy < a.y || cy >= b.y) continue;
            xs.push_back({a.x + (cy - a.y) * (b.x - a.x) / double(b.y - a.y), dir});
        }
        std::sort(xs.begin(), xs.end(), [](const Cross& p, const Cross& q) { return p.x < q.x; });
        int count = 0;
        for (size_t i = 0; i + 1 < xs.size(); ++i) {
            count += winding ? xs[i].dir : 1;
            bool inside = winding ? count != 0 : (count & 1);
            if (!inside) continue;
            int l = int(std::ceil(xs[i].x - 0.5)), r = int(std::ceil(xs[i + 1].x - 0.5));
            if (r > l) gfx::FillRect(s, gfx::Rect{l, y, r, y + 1}, brush, clip);
        }
    }
}

// What lines through n points (n > 0) may touch on the canvas, a pen of penWidth wide.
gfx::Rect PointsBounds(const Canvas& c, const POINT* pts, int n, int penWidth)
{
    gfx::Rect bounds{pts[0].x, pts[0].y, pts[0].x + 1, pts[0].y + 1};
    for (int i = 1; i < n; ++i)
        bounds = gfx::BoundingUnion(bounds, {pts[i].x, pts[i].y, pts[i].x + 1, pts[i].y + 1});
    int grow = penWidth / 2 + 1;
    return gfx::Offset(gfx::Rect{bounds.left - grow, bounds.top - grow, bounds.right + grow,
                                 bounds.bottom + grow},
                       c.dx, c.dy);
}

// Polyline and Polygon take the same arguments: a DC and at least two points.
DC* LookupPolyDC(HDC hdc, const POINT* pts, int n)
{
    DC* dc = LookupDC(hdc);
    if (dc && (!pts || n < 2)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return dc;
}

// GetPixel and SetPixel reach a pixel only where the DC can draw: on its surface and inside its
// clip. The pixel's place on the canvas, or nothing.
std::optional<gfx::Point> PixelAt(const Canvas& c, int x, int y)
{
    gfx::Point p = c.map(x, y);
    if (!c.ok() || !c.surface.Bounds().Contains(p.x, p.y)) return std::nullopt;
    if (!c.clipAll && !c.clipRgn.Contains(p.x, p.y)) return std::nullopt;
    return p;
}

}  // namespace

extern "C" {

int WINAPI FillRect(HDC hdc, const RECT* rc, HBRUSH hbr)
{
    Guard g(Lock());
    DC* dc = LookupDC(hdc);
    if (!dc || !rc) return 0;
    Canvas c(dc);
    gfx::Brush b;
    if (!ResolveBrush(hbr, c, b)) return hbr ? 1 : 0;   // a null brush paints nothing
    if (!c.ok()) return 1;
    gfx::Rect r = gfx::Normalized(c.map(*rc));
    gfx::FillRect(c.surface, r, b, c.clip());
    c.touch(r);
    return 1;
}

int WINAPI FrameRect(HDC hdc, const RECT* rc, HBRUSH hbr)
{
    Guard g(Lock());
    DC* dc = LookupDC(hdc);
    if (!dc || !rc) return 0;
    Canvas c(dc);
    gfx::Brush b;
    if (!ResolveBrush(hbr, c, b)) return 0;
    gfx::Rect r = c.map(*rc);
    if (r.Empty() || !c.ok()) return 1;
    gfx::Clip clip = c.clip();
    gfx::FillRect(c.surface, {r.left, r.top, r.right, r.top + 1}, b, clip);
    gfx::FillRect(c.surface, {r.left, r.bottom - 1, r.right, r.bottom}, b, clip);
    gfx::FillRect(c.surface, {r.left, r.top, r.left + 1, r.bottom}, b, clip);
    gfx::FillRect(c.surface, {r.right - 1, r.top, r.right, r.bottom}, b, clip);
    c.touch(r);
    return 1;
}

BOOL WINAPI InvertRect(HDC hdc, const RECT* rc)
{
    Guard g(Lock());
    DC* dc = LookupDC(hdc);
    if (!dc || !rc) return FALSE;
    Canvas c(dc);
    if (!c.ok()) return TRUE;
    gfx::Rect r = gfx::Normalized(c.map(*rc));
    gfx::PatBlt(c.surface, r, gfx::Brush(), gfx::kRopDstInvert, c.clip());
    c.touch(r);
    return TRUE;
}

BOOL WINAPI DrawFocusRect(HDC hdc, const RECT* rc)
{
    Guard g(Lock());
    DC* dc = LookupDC(hdc);
    if (!dc || !rc) return FALSE;
    Canvas c(dc);
    gfx::Rect r = gfx::Normalized(c.map(*rc));
    if (!c.ok() || r.Empty()) return TRUE;
    // A dotted frame drawn by inverting every other pixel, so that drawing it again removes it.
    gfx::Region clip = c.clipAll ? gfx::Region(c.surface.Bounds()) : c.clipRgn;
    auto invert = [&](int x, int y) {
        if (clip.Contains(x, y) && c.surface.Bounds().Contains(x, y))
            c.surface.Row(y)[x] ^= 0x00FFFFFF;
    };
    for (int x = r.left; x < r.right; x += 2) {
        invert(x, r.top);
        if (r.bottom - 1 > r.top) invert(x, r.bottom - 1);
    }
    for (int y = r.top + 2; y < r.bottom - 1; y += 2) {
        invert(r.left, y);
        if (r.right - 1 > r.left) invert(r.right - 1, y);
    }
    c.touch(r);
    return TRUE;
}

BOOL WINAPI PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop)
{
    Guard g(Lock());
    DC* dc = LookupDC(hdc);
    if (!dc) return FALSE;
    Canvas c(dc);
    gfx::Brush b;
    bool haveBrush = ResolveBrush(static_cast<HBRUSH>(dc->s.brush), c, b);
    if (gfx::RopUsesPattern(rop) && !haveBrush) return TRUE;   // the null brush draws nothing
    if (!c.ok()) return TRUE;
    gfx::Rect r = gfx::Normalized(c.map(x, y, x + w, y + h));
    gfx::PatBlt(c.surface, r, b, rop, c.clip());
    c.touch(r);
    return TRUE;
}

}  // extern "C"

namespace {

// A shape outlined with the DC's pen and filled with its brush, inside the box l, t, r, b. The
// shape draws itself with draw(surface, box, pen, brush, clip); for the mask pass of a ROP2 other
// than copy it is drawn in white.
template <class Draw> BOOL DrawBoxedShape(HDC hdc, int l, int t, int r, int b, Draw draw)
{
    Guard g(Lock());
    DC* dc = LookupDC(hdc);
    if (!dc) return FALSE;
    Canvas c(dc);
    if (!c.ok()) return TRUE;
    std::optional<gfx::Pen> pen = ResolvePen(dc);
    gfx::Brush brush;
    bool haveBrush = ResolveBrush(static_cast<HBRUSH>(dc->s.brush), c, brush);
    gfx::Rect box = gfx::Normalized(c.map(l, t, r, b));
    gfx::Region holder;
    DrawShape(c, box, [&](const gfx::Surface& s, int dx, int dy, bool mask) {
        std::optional<gfx::Pen> p = pen;
        if (p && mask) p->colour = 0xFFFFFF;
        std::optional<gfx::Brush> br;
        if (haveBrush) br = mask ? gfx::Brush(gfx::Colour(0xFFFFFF)) : brush;
        draw(s, gfx::Offset(box, dx - c.dx, dy - c.dy), p, br, ShiftedClip(c, holder, dx, dy));
    });
    return TRUE;
}

}  // namespace

extern "C" {

BOOL WINAPI Rectangle(HDC hdc, int l, int t, int r, int b)
{
    return DrawBoxedShape(hdc, l, t, r, b, [](auto& s, const gfx::Rect& box, auto& pen,
                                              auto& brush, const gfx::Clip& clip) {
        gfx::DrawRectangle(s, box, pen, brush, clip);
    });
}

BOOL WINAPI Ellipse(HDC hdc, int l, int t, int r, int b)
{
    return DrawBoxedShape(hdc, l, t, r, b, [](auto& s, const gfx::Rect& box, auto& pen,
                                              auto& brush, const gfx::Clip& clip) {
        DrawRound(s, box, -1, -1, pen, brush, clip);
    });
}

BOOL WINAPI RoundRect(HDC hdc, int l, int t, int r, int b, int cw, int ch)
{
    return DrawBoxedShape(hdc, l, t, r, b, [cw, ch](auto& s, const gfx::Rect& box, auto& pen,
                                                    auto& brush, const gfx::Clip& clip) {
        DrawRound(s, box, std::max(0, cw), std::max(0, ch), pen, brush, clip);
    });
}

BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT old)
{
    return ExchangePoint(hdc, &DCState::pos, x, y, old);
}

static void DrawPolyline(DC* dc, Canvas& c, const POINT* pts, int n)
{
    std::optional<gfx::Pen> pen = ResolvePen(dc);
    if (!pen || n < 2 || !c.ok()) return;
    gfx::Rect bounds = PointsBounds(c, pts, n, pen->width);
    gfx::Region holder;
    DrawShape(c, bounds, [&](const gfx::Surface& s, int dx, int dy, bool mask) {
        gfx::Pen p = *pen;
        if (mask) p.colour = 0xFFFFFF;
        gfx::Clip clip = ShiftedClip(c, holder, dx, dy);
        int phase = 0;
        for (int i = 1; i < n; ++i)
            gfx::DrawLine(s, {pts[i - 1].x + dx, pts[i - 1].y + dy}, {pts[i].x + dx, pts[i].y + dy},
                          p, clip, &phase);
    });
}

BOOL WINAPI LineTo(HDC hdc, int x, int y)
{
    Guard g(Lock());
    DC* dc = LookupDC(hdc);
    if (!dc) return FALSE;
    Canvas c(dc);
    POINT pts[2] = {dc->s.pos, POINT{x, y}};
    DrawPolyline(dc, c, pts, 2);
    dc->s.pos = POINT{x, y};
    return TRUE;
}

BOOL WINAPI Polyline(HDC hdc, const POINT* pts, int n)
{
    Guard g(Lock());
    DC* dc = LookupPolyDC(hdc, pts, n);
    if (!dc) return FALSE;
    Canvas c(dc);
    DrawPolyline(dc, c, pts, n);
    return TRUE;
}

BOOL WINAPI Polygon(HDC hdc, const POINT* pts, int n)
{
    Guard g(Lock());
    DC* dc = LookupPolyDC(hdc, pts, n);
    if (!dc) return FALSE;
    Canvas c(dc);
    if (!c.ok()) return TRUE;
    gfx::Brush brush;
    bool haveBrush = ResolveBrush(static_cast<HBRUSH>(dc->s.brush), c, brush);
    std::optional<gfx::Pen> pen = ResolvePen(dc);
    gfx::Rect bounds = PointsBounds(c, pts, n, pen ? pen->width : 0);
    gfx::Region holder;
    DrawShape(c, bounds, [&](const gfx::Surface& s, int dx, int dy, bool mask) {
        gfx::Clip clip = ShiftedClip(c, holder, dx, dy);
        std::vector<gfx::Point> p;
        for (int i = 0; i < n; ++i) p.push_back({pts[i].x + dx, pts[i].y + dy});
        if (haveBrush)
            FillPolygon(s, p, false, mask ? gfx::Brush(gfx::Colour(0xFFFFFF)) : brush, clip);
        if (pen) {
            gfx::Pen pp = *pen;
            if (mask) pp.colour = 0xFFFFFF;
            int phase = 0;
            for (int i = 0; i < n; ++i)
                gfx::DrawLine(s, p[size_t(i)], p[size_t((i + 1) % n)], pp, clip, &phase);
        }
    });
    return TRUE;
}

COLORREF WINAPI GetPixel(HDC hdc, int x, int y)
{
    Guard g(Lock());
    DC* dc = LookupDC(hdc);
    if (!dc) return CLR_INVALID;
    Canvas c(dc);
    std::optional<gfx::Point> p = PixelAt(c, x, y);
    return p ? gfx::ToColorRef(c.surface.Row(p->y)[p->x]) : CLR_INVALID;
}

COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF colour)
{
    Guard g(Lock());
    DC* dc = LookupDC(hdc);
    if (!dc) return CLR_INVALID;
    Canvas c(dc);
    std::optional<gfx::Point> at = PixelAt(c, x, y);
    if (!at) return CLR_INVALID;
    gfx::Point p = *at;
    c.surface.Row(p.y)[p.x] = Colour(colour);
    c.touch({p.x, p.y, p.x + 1, p.y + 1});
    return colour & 0x00FFFFFF;
}

BOOL WINAPI GradientFill(HDC hdc, PTRIVERTEX vertices, ULONG count, PVOID mesh, ULONG meshCount,
                         ULONG mode)
{
    Guard g(Lock());
    DC* dc = LookupDC(hdc);
    if (!dc) return FALSE;
    // Only the rectangle modes exist on the device.
    if (!vertices || !mesh || (mode != GRADIENT_FILL_RECT_H && mode != GRADIENT_FILL_RECT_V)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto* rects = static_cast<const GRADIENT_RECT*>(mesh);
    for (ULONG i = 0; i < meshCount; ++i)
        if (rects[i].UpperLeft >= count || rects[i].LowerRight >= count) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
    Canvas c(dc);
    if (!c.ok()) return TRUE;
    bool vertical = mode == GRADIENT_FILL_RECT_V;
    for (ULONG i = 0; i < meshCount; ++i) {
        const TRIVERTEX* a = &vertices[rects[i].UpperLeft];
        const TRIVERTEX* b = &vertices[rects[i].LowerRight];
        // The colour runs from the vertex with the smaller coordinate along the gradient.
        if (vertical ? a->y > b->y : a->x > b->x) std::swap(a, b);
        gfx::Rect r = gfx::Normalized(c.map(a->x, a->y, b->x, b->y));
        gfx::GradientFillRect(c.surface, r, gfx::Colour16{a->Red, a->Green, a->Blue},
                              gfx::Colour16{b->Red, b->Green, b->Blue}, vertical, c.clip());
        c.touch(r);
    }
    return TRUE;
}

// 3D edges in the system colours (user32 on the platform): each border is one pixel, its top and
// left in one colour, its bottom and right in the other.
BOOL WINAPI DrawEdge(HDC hdc, LPRECT rc, UINT edge, UINT flags)
{
    if (!rc || (flags & BF_DIAGONAL)) {
        // Diagonal edges are not drawn on this device.
        SetLastError(rc ? ERROR_NOT_SUPPORTED : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    {
        Guard g(Lock());
        if (!LookupDC(hdc)) return FALSE;
    }
    RECT r = *rc;
    auto brush = [](int index) { return reinterpret_cast<HBRUSH>(uintptr_t(index + 1)); };
    auto side = [&](LONG l, LONG t, LONG rr, LONG b, int colour) {
        RECT part{l, t, rr, b};
        FillRect(hdc, &part, brush(colour));
    };
    auto border = [&](int topLeft, int bottomRight) {
        if (flags & BF_LEFT) side(r.left, r.top, r.left + 1, r.bottom, topLeft);
        if (flags & BF_TOP) side(r.left, r.top, r.right, r.top + 1, topLeft);
        if (flags & BF_RIGHT) side(r.right - 1, r.top, r.right, r.bottom, bottomRight);
        if (flags & BF_BOTTOM) side(r.left, r.bottom - 1, r.right, r.bottom, bottomRight);
        if (flags & BF_LEFT) ++r.left;
        if (flags & BF_TOP) ++r.top;
        if (flags & BF_RIGHT) --r.right;
        if (flags & BF_BOTTOM) --r.bottom;
    };
    bool mono = flags & BF_MONO, flat = flags & BF_FLAT;
    if (edge & BDR_OUTER) {
        if (mono) border(COLOR_WINDOWFRAME, COLOR_WINDOWFRAME);
        else if (flat) border(COLOR_BTNSHADOW, COLOR_BTNSHADOW);
        else if (edge & BDR_RAISEDOUTER) border(COLOR_3DLIGHT, COLOR_3DDKSHADOW);
        else border(COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
    }
    if (edge & BDR_INNER) {
        if (mono || flat) border(COLOR_WINDOW, COLOR_WINDOW);
        else if (edge & BDR_RAISEDINNER) border(COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW);
        else border(COLOR_3DDKSHADOW, COLOR_3DLIGHT);
    }
    if ((flags & BF_MIDDLE) && r.right > r.left && r.bottom > r.top)
        FillRect(hdc, &r, brush(mono || flat ? COLOR_WINDOW : COLOR_BTNFACE));
    if (flags & BF_ADJUST) *rc = r;
    return TRUE;
}

}  // extern "C"
