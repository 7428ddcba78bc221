// Regions and clipping, and palettes (the device has a true-colour screen: palettes only keep
// their entries).
#include "gdi.h"

using namespace coredll;
using namespace coredll::gdi;

namespace {

int Kind(const gfx::Region& r)
{
    if (r.Empty()) return NULLREGION;
    return r.Rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

Region* FindRegion(HRGN h)
{
    auto* r = FindAs<Region>(h, OBJ_REGION);
    if (!r) SetLastError(ERROR_INVALID_HANDLE);
    return r;
}

// A DC's clip, in device coordinates: its clip region, else everything it can draw on.
gfx::Region CurrentClip(DC* dc)
{
    if (dc->s.clip) return *dc->s.clip;
    if (dc->kind == DCKind::Window)
        return gfx::Region(gfx::Rect{0, 0, dc->areaWidth, dc->areaHeight});
    if (auto* b = FindAs<Bitmap>(dc->s.bitmap, OBJ_BITMAP))
        return gfx::Rect{0, 0, b->width, b->height};
    return {};
}

gfx::Rect Logical(DC* dc, const gfx::Rect& device)
{
    return gfx::Offset(device, -dc->s.viewportOrg.x, -dc->s.viewportOrg.y);
}

// IntersectClipRect and ExcludeClipRect: the DC's clip with a logical rectangle kept or taken
// out becomes its clip region.
int ChangeClip(HDC hdc, int l, int t, int r, int b, bool exclude)
{
    Guard g(Lock());
    DC* dc = LookupDC(hdc);
    if (!dc) return ERROR;
    gfx::Region clip = CurrentClip(dc);
    gfx::Rect device = gfx::Offset(gfx::Normalized(gfx::Rect{l, t, r, b}), dc->s.viewportOrg.x,
                                   dc->s.viewportOrg.y);
    if (exclude) clip.Subtract(device);
    else clip.Intersect(device);
    dc->s.clip = std::move(clip);
    return Kind(*dc->s.clip);
}

}  // namespace

extern "C" {

HRGN WINAPI CreateRectRgn(int l, int t, int r, int b)
{
    auto rgn = std::make_unique<Region>();
    rgn->type = OBJ_REGION;
    rgn->rgn = gfx::Region(gfx::Normalized(gfx::Rect{l, t, r, b}));
    Guard g(Lock());
    return static_cast<HRGN>(Insert(std::move(rgn)));
}

HRGN WINAPI CreateRectRgnIndirect(const RECT* r)
{
    if (!r) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateRectRgn(r->left, r->top, r->right, r->bottom);
}

BOOL WINAPI SetRectRgn(HRGN h, int l, int t, int r, int b)
{
    Guard g(Lock());
    Region* rgn = FindRegion(h);
    if (!rgn) return FALSE;
    rgn->rgn = gfx::Region(gfx::Normalized(gfx::Rect{l, t, r, b}));
    return TRUE;
}

int WINAPI CombineRgn(HRGN dst, HRGN a, HRGN b, int mode)
{
    Guard g(Lock());
    Region* d = FindRegion(dst);
    Region* ra = FindRegion(a);
    Region* rb = mode == RGN_COPY ? ra : FindRegion(b);
    if (!d || !ra || !rb) return ERROR;
    gfx::Region out = ra->rgn;
    switch (mode) {
    case RGN_AND: out.Intersect(rb->rgn); break;
    case RGN_OR: out.Union(rb->rgn); break;
    case RGN_XOR: out.Xor(rb->rgn); break;
    case RGN_DIFF: out.Subtract(rb->rgn); break;
    case RGN_COPY: break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return ERROR;
    }
    d->rgn = std::move(out);
    return Kind(d->rgn);
}

int WINAPI OffsetRgn(HRGN h, int dx, int dy)
{
    Guard g(Lock());
    Region* r = FindRegion(h);
    if (!r) return ERROR;
    r->rgn.Offset(dx, dy);
    return Kind(r->rgn);
}

int WINAPI GetRgnBox(HRGN h, LPRECT out)
{
    Guard g(Lock());
    Region* r = FindRegion(h);
    if (!r || !out) return ERROR;
    gfx::Rect b = r->rgn.Bounds();
    *out = RECT{b.left, b.top, b.right, b.bottom};
    return Kind(r->rgn);
}

BOOL WINAPI PtInRegion(HRGN h, int x, int y)
{
    Guard g(Lock());
    Region* r = FindRegion(h);
    return r && r->rgn.Contains(x, y);
}

BOOL WINAPI RectInRegion(HRGN h, const RECT* rc)
{
    Guard g(Lock());
    Region* r = FindRegion(h);
    return r && rc &&
           r->rgn.Intersects(gfx::Normalized(gfx::Rect{rc->left, rc->top, rc->right, rc->bottom}));
}

BOOL WINAPI EqualRgn(HRGN a, HRGN b)
{
    Guard g(Lock());
    Region* ra = FindRegion(a);
    Region* rb = FindRegion(b);
    return ra && rb && ra->rgn == rb->rgn;
}

BOOL WINAPI FillRgn(HDC hdc, HRGN h, HBRUSH brush)
{
    Guard g(Lock());
    DC* dc = FindDC(hdc);
    Region* r = FindRegion(h);
    if (!dc || !r) return FALSE;
    Canvas c(dc);
    gfx::Brush b;
    if (!ResolveBrush(brush, c, b)) return FALSE;
    if (!c.ok()) return TRUE;
    gfx::Region area = r->rgn;
    area.Offset(c.dx, c.dy);
    if (!c.clipAll) area.Intersect(c.clipRgn);
    for (const gfx::Rect& rect : area.Rects()) gfx::FillRect(c.surface, rect, b, gfx::Clip::All());
    c.touch(area.Bounds());
    return TRUE;
}

int WINAPI SelectClipRgn(HDC hdc, HRGN h)
{
    Guard g(Lock());
    DC* dc = LookupDC(hdc);
    if (!dc) return ERROR;
    if (!h) {
        dc->s.clip.reset();
        return SIMPLEREGION;
    }
    Region* r = FindRegion(h);
    if (!r) return ERROR;
    // The region is in device coordinates and is copied.
    dc->s.clip = r->rgn;
    return Kind(*dc->s.clip);
}

int WINAPI GetClipRgn(HDC hdc, HRGN h)
{
    Guard g(Lock());
    DC* dc = FindDC(hdc);
    Region* r = FindRegion(h);
    if (!dc || !r) return -1;
    if (!dc->s.clip) return 0;
    r->rgn = *dc->s.clip;
    return 1;
}

int WINAPI GetClipBox(HDC hdc, LPRECT out)
{
    Guard g(Lock());
    DC* dc = FindDC(hdc);
    if (!dc || !out) {
        SetLastError(ERROR_INVALID_HANDLE);
        return ERROR;
    }
    gfx::Region clip = CurrentClip(dc);
    if (dc->kind == DCKind::Window) clip.Intersect(dc->sysClip);
    gfx::Rect b = Logical(dc, clip.Bounds());
    if (clip.Empty()) b = {};
    *out = RECT{b.left, b.top, b.right, b.bottom};
    return Kind(clip);
}

int WINAPI IntersectClipRect(HDC hdc, int l, int t, int r, int b)
{
    return ChangeClip(hdc, l, t, r, b, false);
}

int WINAPI ExcludeClipRect(HDC hdc, int l, int t, int r, int b)
{
    return ChangeClip(hdc, l, t, r, b, true);
}

HPALETTE WINAPI CreatePalette(const LOGPALETTE* lp)
{
    if (!lp || lp->palNumEntries == 0 || lp->palNumEntries > 1024) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto p = std::make_unique<Palette>();
    p->type = OBJ_PAL;
    p->entries.assign(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
    Guard g(Lock());
    return static_cast<HPALETTE>(Insert(std::move(p)));
}

HPALETTE WINAPI SelectPalette(HDC hdc, HPALETTE pal, BOOL background)
{
    Guard g(Lock());
    DC* dc = FindDC(hdc);
    if (!dc || !FindAs<Palette>(pal, OBJ_PAL)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    HGDIOBJ old = dc->s.palette ? dc->s.palette : Stock(DEFAULT_PALETTE);
    dc->s.palette = pal;
    return static_cast<HPALETTE>(old);
}

UINT WINAPI RealizePalette(HDC hdc)
{
    Guard g(Lock());
    return FindDC(hdc) ? 0 : GDI_ERROR;
}

UINT WINAPI GetPaletteEntries(HPALETTE pal, UINT start, UINT count, LPPALETTEENTRY out)
{
    Guard g(Lock());
    auto* p = FindAs<Palette>(pal, OBJ_PAL);
    if (!p) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (!out) return UINT(p->entries.size());
    if (start >= p->entries.size()) return 0;
    UINT n = std::min<UINT>(count, UINT(p->entries.size()) - start);
    std::copy(p->entries.begin() + start, p->entries.begin() + start + n, out);
    return n;
}

}  // extern "C"
