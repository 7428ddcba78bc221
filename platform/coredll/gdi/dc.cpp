// Device contexts: memory DCs, window DCs and their buffers, DC state, device capabilities.
#include "gdi.h"

#include "../client.h"

using namespace coredll;
using namespace coredll::gdi;

namespace coredll::gdi {

namespace {

DCState DefaultState()
{
    DCState s;
    s.pen = Stock(BLACK_PEN);
    s.brush = Stock(WHITE_BRUSH);
    s.font = nullptr;   // the system font, made when first used
    return s;
}

gfx::Rect ToGfx(const proto::Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

}  // namespace

// ---- canvas -----------------------------------------------------------------------------------

Canvas::Canvas(DC* d) : dc(d)
{
    if (dc->kind == DCKind::Memory) {
        auto* b = FindAs<Bitmap>(dc->s.bitmap, OBJ_BITMAP);
        if (!b) return;
        bitmap_ = b;
        surface = b->surface();
        if (!b->direct()) b->pull(surface.Bounds());
        if (dc->s.clip) {
            clipRgn = *dc->s.clip;
            clipAll = false;
        }
    } else {
        if (dc->pixelsPending) LoadPixels(dc);
        surface = dc->buffer;
        ox = -dc->bufferRect.left;
        oy = -dc->bufferRect.top;
        clipRgn = dc->sysClip;
        if (dc->s.clip) clipRgn.Intersect(*dc->s.clip);
        clipRgn.Offset(ox, oy);
        clipAll = false;
    }
    dx = dc->s.viewportOrg.x + ox;
    dy = dc->s.viewportOrg.y + oy;
}

Canvas::~Canvas()
{
    if (touched_.Empty()) return;
    if (bitmap_ && bitmap_->bitsPixel == 1) {
        // A monochrome bitmap holds black and white only: what was drawn takes the nearer.
        for (int y = touched_.top; y < touched_.bottom; ++y) {
            uint32_t* row = surface.Row(y);
            for (int x = touched_.left; x < touched_.right; ++x) {
                const uint32_t c = row[x];
                const int luma = 299 * gfx::RedOf(c) + 587 * gfx::GreenOf(c) + 114 * gfx::BlueOf(c);
                row[x] = luma >= 128 * 1000 ? 0xFFFFFF : 0;
            }
        }
    }
    if (dc->kind == DCKind::Window) {
        dc->dirty = gfx::BoundingUnion(dc->dirty, gfx::Offset(touched_, -ox, -oy));
    } else if (bitmap_ && !bitmap_->direct()) {
        bitmap_->push(touched_);
    }
}

void Canvas::touch(const gfx::Rect& r)
{
    gfx::Rect t = gfx::Intersect(gfx::Normalized(r), surface.Bounds());
    if (!clipAll) t = gfx::Intersect(t, clipRgn.Bounds());
    touched_ = gfx::BoundingUnion(touched_, t);
}

// ---- window DCs -------------------------------------------------------------------------------

void LoadPixels(DC* dc)
{
    dc->pixelsPending = false;
    const gfx::Rect want = dc->bufferRect;
    if (!AllocateBuffer(dc, int(want.Width()), int(want.Height()))) return;   // draws nothing
    if (!dc->buffer.Empty())
        ReadScreen(gfx::Offset(want, dc->areaOrigin.x, dc->areaOrigin.y), dc->buffer);
}

namespace {

// The last window DC given back, kept for the next: a program that takes a DC at every poll (to
// measure text, say) then allocates nothing for it. Its lists keep the room they had.
std::unique_ptr<DC>& SpareWindowDC()
{
    static auto* spare = new std::unique_ptr<DC>;   // outlives static destructors that draw
    return *spare;
}

std::unique_ptr<DC> NewWindowDC()
{
    std::unique_ptr<DC> dc = std::move(SpareWindowDC());
    if (!dc) return std::make_unique<DC>();
    gfx::Region clip = std::move(dc->sysClip);
    std::vector<proto::Rect> region = std::move(dc->paintRegion);
    std::vector<DCState> saved = std::move(dc->saved);
    clip.Clear();
    region.clear();
    saved.clear();
    dc->~DC();
    new (dc.get()) DC();
    dc->sysClip = std::move(clip);
    dc->paintRegion = std::move(region);
    dc->saved = std::move(saved);
    return dc;
}

}  // namespace

HDC CreateWindowDC(HWND hwnd, proto::PaintArea area, const proto::Rect& screenArea,
                   const proto::Rect& visible, const std::vector<proto::Rect>* paintRegion)
{
    std::unique_ptr<DC> dc;
    {
        Guard g(Lock());
        dc = NewWindowDC();
    }
    dc->type = OBJ_DC;
    dc->kind = DCKind::Window;
    dc->hwnd = hwnd;
    dc->area = area;
    dc->threadId = GetCurrentThreadId();
    dc->areaWidth = std::max(0, screenArea.right - screenArea.left);
    dc->areaHeight = std::max(0, screenArea.bottom - screenArea.top);
    dc->areaOrigin = {screenArea.left, screenArea.top};
    gfx::Rect whole{0, 0, dc->areaWidth, dc->areaHeight};
    gfx::Rect want = gfx::Intersect(ToGfx(visible), whole);
    if (paintRegion) {
        dc->paint = true;
        dc->paintRegion.assign(paintRegion->begin(), paintRegion->end());
        std::vector<gfx::Rect> rects;
        for (const proto::Rect& r : *paintRegion) rects.push_back(ToGfx(r));
        dc->sysClip = gfx::Region::FromRects(rects) & gfx::Region(whole);
        want = gfx::Intersect(want, dc->sysClip.Bounds());
    } else {
        dc->sysClip.Assign(whole);
    }
    Guard g(Lock());
    // The screen's pixels are copied in when something first draws on the DC or reads it: a DC
    // taken only to measure text copies nothing.
    dc->bufferRect = want;
    dc->pixelsPending = !want.Empty();
    dc->s = DefaultState();
    return static_cast<HDC>(Insert(std::move(dc)));
}

DC::~DC() { FreeBuffer(this); }

void FlushWindowDC(DC* dc)
{
    gfx::Rect d = gfx::Intersect(dc->dirty, dc->bufferRect);
    dc->dirty = {};
    if (dc->paint) d = gfx::Intersect(d, dc->sysClip.Bounds());
    if (d.Empty()) return;
    SendPixels(dc, d, dc->paint ? &dc->paintRegion : nullptr);
}

bool ReleaseWindowDC(HDC hdc)
{
    Guard g(Lock());
    DC* dc = FindDC(hdc);
    if (!dc || dc->kind != DCKind::Window) return false;
    FlushWindowDC(dc);
    std::unique_ptr<Object> done = Detach(hdc);
    if (!SpareWindowDC()) {
        FreeBuffer(dc);   // its pixels go now; the record waits for the next DC
        dc->ownBuffer = gfx::Bitmap();
        SpareWindowDC().reset(static_cast<DC*>(done.release()));
    }
    return true;
}

}  // namespace coredll::gdi

// ---- the API ----------------------------------------------------------------------------------

extern "C" {

HDC WINAPI CreateCompatibleDC(HDC hdc)
{
    Guard g(Lock());
    if (hdc && !FindDC(hdc)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto dc = std::make_unique<DC>();
    dc->type = OBJ_MEMDC;
    dc->kind = DCKind::Memory;
    dc->s = DefaultState();
    dc->s.bitmap = DefaultBitmap();
    return static_cast<HDC>(Insert(std::move(dc)));
}

BOOL WINAPI DeleteDC(HDC hdc)
{
    Guard g(Lock());
    DC* dc = LookupDC(hdc);
    if (!dc) return FALSE;
    if (dc->kind == DCKind::Window) {
        // A window DC deleted instead of released still shows what was drawn.
        return ReleaseWindowDC(hdc);
    }
    if (auto* b = FindAs<Bitmap>(dc->s.bitmap, OBJ_BITMAP)) b->selectedInto = nullptr;
    Erase(hdc);
    return TRUE;
}

int WINAPI SaveDC(HDC hdc)
{
    Guard g(Lock());
    DC* dc = LookupDC(hdc);
    if (!dc) return 0;
    dc->saved.push_back(dc->s);
    return int(dc->saved.size());
}

BOOL WINAPI RestoreDC(HDC hdc, int level)
{
    Guard g(Lock());
    DC* dc = LookupDC(hdc);
    if (!dc) return FALSE;
    int n = int(dc->saved.size());
    int index = level < 0 ? n + level : level - 1;   // -1: the last saved state
    if (index < 0 || index >= n) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DCState s = dc->saved[size_t(index)];
    dc->saved.resize(size_t(index));
    // A memory DC's bitmap changes hands as SelectObject would do it.
    if (s.bitmap != dc->s.bitmap) {
        auto* nb = FindAs<Bitmap>(s.bitmap, OBJ_BITMAP);
        if (nb && nb->selectedInto && nb->selectedInto != hdc) s.bitmap = dc->s.bitmap;
        else {
            if (auto* ob = FindAs<Bitmap>(dc->s.bitmap, OBJ_BITMAP)) ob->selectedInto = nullptr;
            if (nb && !nb->stock) nb->selectedInto = hdc;
        }
    }
    dc->s = std::move(s);
    return TRUE;
}

int WINAPI GetDeviceCaps(HDC hdc, int index)
{
    {
        Guard g(Lock());
        if (hdc && !LookupDC(hdc)) return 0;
    }
    const ProcessInfo& p = Process();
    int dpi = p.dpi > 0 ? p.dpi : 96;
    switch (index) {
    case DRIVERVERSION: return 0x0400;
    case TECHNOLOGY: return DT_RASDISPLAY;
    case HORZSIZE: return (p.screenWidth * 254 + dpi * 5) / (dpi * 10);
    case VERTSIZE: return (p.screenHeight * 254 + dpi * 5) / (dpi * 10);
    case HORZRES: return p.screenWidth;
    case VERTRES: return p.screenHeight;
    case BITSPIXEL: return p.bitsPerPixel;
    case PLANES: return 1;
    case NUMBRUSHES: case NUMPENS: case NUMCOLORS: return -1;
    case NUMFONTS: return 0;
    case ASPECTX: case ASPECTY: return 36;
    case ASPECTXY: return 51;
    case LOGPIXELSX: case LOGPIXELSY: return dpi;
    case SIZEPALETTE: case NUMRESERVED: return 0;
    case COLORRES: return p.bitsPerPixel == 16 ? 16 : 24;
    case RASTERCAPS: return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT |
                            RC_STRETCHDIB;
    case PHYSICALWIDTH: case PHYSICALHEIGHT: case PHYSICALOFFSETX: case PHYSICALOFFSETY:
        return 0;
    default: return 0;
    }
}

COLORREF WINAPI SetTextColor(HDC hdc, COLORREF c)
{
    return ExchangeState(hdc, &DCState::textColour, c & 0x00FFFFFF).value_or(CLR_INVALID);
}

COLORREF WINAPI GetTextColor(HDC hdc)
{
    return ReadState(hdc, &DCState::textColour).value_or(CLR_INVALID);
}

COLORREF WINAPI SetBkColor(HDC hdc, COLORREF c)
{
    return ExchangeState(hdc, &DCState::bkColour, c & 0x00FFFFFF).value_or(CLR_INVALID);
}

COLORREF WINAPI GetBkColor(HDC hdc)
{
    return ReadState(hdc, &DCState::bkColour).value_or(CLR_INVALID);
}

int WINAPI SetBkMode(HDC hdc, int mode)
{
    bool valid = mode == TRANSPARENT || mode == OPAQUE;
    return ExchangeState(hdc, &DCState::bkMode, mode, valid).value_or(0);
}

int WINAPI GetBkMode(HDC hdc) { return ReadState(hdc, &DCState::bkMode).value_or(0); }

UINT WINAPI SetTextAlign(HDC hdc, UINT mode)
{
    return ExchangeState(hdc, &DCState::textAlign, mode).value_or(GDI_ERROR);
}

UINT WINAPI GetTextAlign(HDC hdc)
{
    return ReadState(hdc, &DCState::textAlign).value_or(GDI_ERROR);
}

int WINAPI SetROP2(HDC hdc, int mode)
{
    bool valid = mode >= R2_BLACK && mode <= R2_WHITE;
    return ExchangeState(hdc, &DCState::rop2, mode, valid).value_or(0);
}

int WINAPI GetROP2(HDC hdc) { return ReadState(hdc, &DCState::rop2).value_or(0); }

int WINAPI SetStretchBltMode(HDC hdc, int mode)
{
    return ExchangeState(hdc, &DCState::stretchMode, mode).value_or(0);
}

COLORREF WINAPI GetNearestColor(HDC hdc, COLORREF c)
{
    Guard g(Lock());
    if (!LookupDC(hdc)) return CLR_INVALID;
    if (Process().bitsPerPixel == 16) return gfx::ToColorRef(gfx::From565(gfx::To565(Colour(c))));
    return c & 0x00FFFFFF;
}

BOOL WINAPI GetViewportOrgEx(HDC hdc, LPPOINT pt)
{
    std::optional<POINT> org = ReadState(hdc, &DCState::viewportOrg);
    if (!org || !pt) return FALSE;
    *pt = *org;
    return TRUE;
}

BOOL WINAPI SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT old)
{
    return ExchangePoint(hdc, &DCState::viewportOrg, x, y, old);
}

}  // extern "C"
