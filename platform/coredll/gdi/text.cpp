// Text: measuring and drawing strings, ExtTextOutW and DrawTextW.
#include "gdi.h"

#include "gfx/TextLayout.h"

#include <string_view>

using namespace coredll;
using namespace coredll::gdi;

namespace {

std::u16string_view View(LPCWSTR s, int n)
{
    if (!s) return {};
    if (n < 0) {
        n = 0;
        while (s[n]) ++n;
    }
    return std::u16string_view(s, size_t(n));
}

const gfx::Font* FontOf(HDC hdc, DC** out = nullptr)
{
    DC* dc = LookupDC(hdc);
    if (out) *out = dc;
    return dc ? DCFont(dc) : nullptr;
}

}  // namespace

extern "C" {

BOOL WINAPI GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int count, LPSIZE size)
{
    Guard g(Lock());
    const gfx::Font* f = FontOf(hdc);
    if (!f || !size || count < 0 || (count && !text)) {
        if (f) SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    gfx::Size s = f->Extent(View(text, count));
    size->cx = s.cx;
    size->cy = s.cy;
    return TRUE;
}

BOOL WINAPI GetTextExtentExPointW(HDC hdc, LPCWSTR text, int count, int maxExtent, LPINT fit,
                                  LPINT dx, LPSIZE size)
{
    Guard g(Lock());
    const gfx::Font* f = FontOf(hdc);
    if (!f || count < 0 || (count && !text)) {
        if (f) SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::u16string_view s = View(text, count);
    int n = int(s.size());
    if (fit) n = *fit = f->FitCount(s, maxExtent);
    if (dx) {
        std::vector<int> partial = f->PartialExtents(s);
        for (int i = 0; i < n && i < int(partial.size()); ++i) dx[i] = partial[size_t(i)];
    }
    if (size) {
        gfx::Size e = f->Extent(s);
        size->cx = e.cx;
        size->cy = e.cy;
    }
    return TRUE;
}

BOOL WINAPI GetCharWidth32W(HDC hdc, UINT first, UINT last, LPINT widths)
{
    Guard g(Lock());
    const gfx::Font* f = FontOf(hdc);
    if (!f || !widths || last < first || last - first > 0x10FFFF) {
        if (f) SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    for (UINT c = first; c <= last; ++c) widths[c - first] = f->Advance(char32_t(c));
    return TRUE;
}

BOOL WINAPI ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rc, LPCWSTR text,
                        UINT count, const INT* dx)
{
    Guard g(Lock());
    DC* dc = nullptr;
    const gfx::Font* f = FontOf(hdc, &dc);
    if (!dc) return FALSE;
    if (!f || (count && !text) || count > (1u << 20)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Canvas c(dc);
    if (!c.ok()) return TRUE;
    std::u16string_view s(text ? text : u"", count);
    UINT align = dc->s.textAlign;
    if (align & TA_UPDATECP) x = dc->s.pos.x, y = dc->s.pos.y;

    int width = 0;
    if (dx) {
        for (UINT i = 0; i < count; ++i) width += dx[i];
    } else {
        width = f->Extent(s).cx;
    }
    int left = x;
    if ((align & TA_CENTER) == TA_CENTER) left = x - width / 2;
    else if (align & TA_RIGHT) left = x - width;
    // The current position moves past the text, in the direction it is written from.
    if ((align & TA_UPDATECP) && (align & TA_CENTER) != TA_CENTER)
        dc->s.pos.x = (align & TA_RIGHT) ? left : x + width;

    gfx::Region clip = c.clipAll ? gfx::Region(c.surface.Bounds()) : c.clipRgn;
    if (rc) {
        gfx::Rect r = gfx::Normalized(c.map(*rc));
        if (options & ETO_OPAQUE) {
            gfx::FillRect(c.surface, r, Colour(dc->s.bkColour), c.clip());
            c.touch(r);
        }
        if (options & ETO_CLIPPED) clip.Intersect(r);
    }
    if (s.empty()) return TRUE;

    gfx::TextDrawOptions o;
    const gfx::TextMetrics& m = f->Metrics();
    int top = y;
    if ((align & TA_BASELINE) == TA_BASELINE)
        o.origin = gfx::TextOrigin::kBaseline, top = y - m.ascent;
    else if (align & TA_BOTTOM)
        o.origin = gfx::TextOrigin::kBottom, top = y - m.height;
    if (dc->s.bkMode == OPAQUE) o.background = Colour(dc->s.bkColour);
    std::vector<int> advances;
    if (dx) {
        advances.assign(dx, dx + count);
        o.dx = advances;
    }
    gfx::Point p = c.map(left, y);
    f->Draw(c.surface, p.x, p.y, s, Colour(dc->s.textColour), clip.AsClip(), o);
    // Glyphs may reach a little past their advances (italics, overhangs).
    int slack = m.height / 2 + m.overhang + 1;
    c.touch(gfx::Rect{p.x - slack, top + c.dy, p.x + width + slack, top + c.dy + m.height});
    return TRUE;
}

BOOL WINAPI TextOutW(HDC hdc, int x, int y, LPCWSTR text, int count)
{
    if (count < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return ExtTextOutW(hdc, x, y, 0, nullptr, text, UINT(count), nullptr);
}

int WINAPI DrawTextW(HDC hdc, LPCWSTR text, int count, LPRECT rc, UINT format)
{
    Guard g(Lock());
    DC* dc = nullptr;
    const gfx::Font* f = FontOf(hdc, &dc);
    if (!dc) return 0;
    if (!f || !rc || (count && !text)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string_view s = View(text, count);
    Canvas c(dc);
    gfx::Rect r = c.map(*rc);
    gfx::TextLayout layout = gfx::LayoutText(*f, s, r, int(format));
    if (format & DT_CALCRECT) {
        gfx::Rect b = gfx::Offset(layout.bounds, -c.dx, -c.dy);
        *rc = RECT{b.left, b.top, b.right, b.bottom};
        return layout.height;
    }
    if (!c.ok()) return layout.height;
    std::optional<gfx::Colour> background;
    if (dc->s.bkMode == OPAQUE) background = Colour(dc->s.bkColour);
    gfx::DrawTextLayout(c.surface, *f, layout, Colour(dc->s.textColour), c.clip(), background);
    const gfx::TextMetrics& m = f->Metrics();
    int slack = m.height / 2 + m.overhang + 1;
    gfx::Rect touched = layout.bounds;
    for (const gfx::TextRun& run : layout.runs)
        touched = gfx::BoundingUnion(
            touched, gfx::Rect{run.x - slack, run.y, run.x + run.width + slack, run.y + m.height});
    if (!(format & DT_NOCLIP)) touched = gfx::Intersect(touched, layout.clip);
    c.touch(touched);
    return layout.height;
}

}  // extern "C"
