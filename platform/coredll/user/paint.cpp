// Painting windows: update regions, BeginPaint/EndPaint and window DCs.
//
// The server keeps each window's update region; BeginPaint takes it and gives a DC clipped to
// it, whose drawing the server composites at EndPaint. GetDC gives a DC on the client area
// (GetWindowDC on the whole window, GetDC(NULL) on the screen) composited at ReleaseDC.
#include "../client.h"
#include "../gdi/gdi.h"

using namespace coredll;

namespace {

proto::Rect Wire(const RECT& r) { return proto::Rect{r.left, r.top, r.right, r.bottom}; }

bool Invalidate(HWND hwnd, const RECT* rect, bool erase, bool validate, bool children)
{
    proto::Invalidate req;
    req.hwnd = coredll::Wire(hwnd);
    req.whole = rect == nullptr;
    if (rect) req.rect = Wire(*rect);
    req.erase = erase;
    req.validate = validate;
    req.children = children;
    proto::Status r = Call(req);
    if (r.error) {
        SetLastError(r.error);
        return false;
    }
    return true;
}

// The region's rectangles, or false for a bad handle.
bool RegionRects(HRGN rgn, std::vector<RECT>& out)
{
    std::lock_guard lock(gdi::Lock());
    auto* r = gdi::FindAs<gdi::Region>(rgn, OBJ_REGION);
    if (!r) return false;
    for (const gfx::Rect& x : r->rgn.Rects()) out.push_back(RECT{x.left, x.top, x.right, x.bottom});
    return true;
}

bool InvalidateRegion(HWND hwnd, HRGN rgn, bool erase, bool validate, bool children)
{
    if (!rgn) return Invalidate(hwnd, nullptr, erase, validate, children);
    std::vector<RECT> rects;
    if (!RegionRects(rgn, rects)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    for (const RECT& r : rects)
        if (!Invalidate(hwnd, &r, erase, validate, children)) return false;
    return true;
}

// The window's update region and where it paints, as BeginPaint takes it (take false: only a
// look, the region stays); nothing for a bad window, with ERROR_INVALID_WINDOW_HANDLE.
std::optional<proto::BeginPaint::Reply> UpdateOf(HWND hwnd, uint8_t take)
{
    proto::BeginPaint::Reply r = Call(proto::BeginPaint{coredll::Wire(hwnd), take});
    if (r.error) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return std::nullopt;
    }
    return r;
}

HDC WindowDC(HWND hwnd, proto::PaintArea area)
{
    if (!hwnd) {
        const ProcessInfo& p = Process();
        proto::Rect screen{0, 0, p.screenWidth, p.screenHeight};
        return gdi::CreateWindowDC(nullptr, proto::PaintArea::Screen, screen, screen, nullptr);
    }
    proto::PaintTarget::Reply r = Call(proto::PaintTarget{coredll::Wire(hwnd), area});
    if (r.error) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    proto::Rect visible = r.visible;
    return gdi::CreateWindowDC(hwnd, area, r.area, visible, nullptr);
}

}  // namespace

extern "C" {

HDC WINAPI BeginPaint(HWND hwnd, LPPAINTSTRUCT ps)
{
    if (!ps) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::optional<proto::BeginPaint::Reply> update = UpdateOf(hwnd, proto::kUpdateTake);
    if (!update) return nullptr;
    const proto::BeginPaint::Reply& r = *update;
    HDC hdc = gdi::CreateWindowDC(hwnd, proto::PaintArea::Client, r.area, r.visible, &r.region);
    memset(ps, 0, sizeof(*ps));
    ps->hdc = hdc;
    ps->rcPaint = RECT{r.bounds.left, r.bounds.top, r.bounds.right, r.bounds.bottom};
    // fErase tells the painter that the background still needs erasing: WM_ERASEBKGND was not
    // handled.
    if (r.erase) ps->fErase = SendMessageW(hwnd, WM_ERASEBKGND, WPARAM(hdc), 0) ? FALSE : TRUE;
    return hdc;
}

BOOL WINAPI EndPaint(HWND hwnd, const PAINTSTRUCT* ps)
{
    if (!ps) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return gdi::ReleaseWindowDC(ps->hdc) ? TRUE : FALSE;
}

HDC WINAPI GetDC(HWND hwnd) { return WindowDC(hwnd, proto::PaintArea::Client); }

HDC WINAPI GetWindowDC(HWND hwnd)
{
    return WindowDC(hwnd, hwnd ? proto::PaintArea::Window : proto::PaintArea::Screen);
}

HDC WINAPI GetDCEx(HWND hwnd, HRGN clip, DWORD flags)
{
    constexpr DWORD kDcxWindow = 0x00000001, kDcxExcludeRgn = 0x00000040,
                    kDcxIntersectRgn = 0x00000080;
    HDC hdc = WindowDC(hwnd, (flags & kDcxWindow) && hwnd ? proto::PaintArea::Window
                                                           : hwnd ? proto::PaintArea::Client
                                                                  : proto::PaintArea::Screen);
    if (!hdc || !clip || !(flags & (kDcxExcludeRgn | kDcxIntersectRgn))) return hdc;
    std::lock_guard lock(gdi::Lock());
    gdi::DC* dc = gdi::FindDC(hdc);
    auto* r = gdi::FindAs<gdi::Region>(clip, OBJ_REGION);
    if (dc && r) {
        // The region is in screen coordinates.
        gfx::Region rgn = r->rgn;
        rgn.Offset(-dc->areaOrigin.x, -dc->areaOrigin.y);
        if (flags & kDcxIntersectRgn) dc->sysClip.Intersect(rgn);
        else dc->sysClip.Subtract(rgn);
    }
    return hdc;
}

int WINAPI ReleaseDC(HWND hwnd, HDC hdc) { return gdi::ReleaseWindowDC(hdc) ? 1 : 0; }

BOOL WINAPI InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase)
{
    return Invalidate(hwnd, rect, erase, false, false);
}

BOOL WINAPI InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase)
{
    return InvalidateRegion(hwnd, rgn, erase, false, false);
}

BOOL WINAPI ValidateRect(HWND hwnd, const RECT* rect)
{
    return Invalidate(hwnd, rect, false, true, false);
}

BOOL WINAPI ValidateRgn(HWND hwnd, HRGN rgn)
{
    return InvalidateRegion(hwnd, rgn, false, true, false);
}

// GetUpdateRect and GetUpdateRgn asked to erase: the background is erased now, clipped to the
// update region, when the invalidation asked for it. Once the window says it erased, the coming
// BeginPaint erases no more; a window that did not still gets fErase there.
static void EraseUpdate(HWND hwnd, const proto::BeginPaint::Reply& r)
{
    if (!r.erase) return;
    HDC hdc = gdi::CreateWindowDC(hwnd, proto::PaintArea::Client, r.area, r.visible, &r.region);
    const LRESULT erased = SendMessageW(hwnd, WM_ERASEBKGND, WPARAM(hdc), 0);
    gdi::ReleaseWindowDC(hdc);
    if (erased) UpdateOf(hwnd, proto::kUpdateErase);
}

BOOL WINAPI GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase)
{
    std::optional<proto::BeginPaint::Reply> update = UpdateOf(hwnd, proto::kUpdateLook);
    if (!update) return FALSE;
    const proto::BeginPaint::Reply& r = *update;
    if (rect) *rect = RECT{r.bounds.left, r.bounds.top, r.bounds.right, r.bounds.bottom};
    if (r.region.empty()) return FALSE;
    if (erase) EraseUpdate(hwnd, r);
    return TRUE;
}

int WINAPI GetUpdateRgn(HWND hwnd, HRGN rgn, BOOL erase)
{
    std::optional<proto::BeginPaint::Reply> update = UpdateOf(hwnd, proto::kUpdateLook);
    if (!update) return ERROR;
    const proto::BeginPaint::Reply& r = *update;
    if (erase && !r.region.empty()) EraseUpdate(hwnd, r);
    std::lock_guard lock(gdi::Lock());
    auto* out = gdi::FindAs<gdi::Region>(rgn, OBJ_REGION);
    if (!out) {
        SetLastError(ERROR_INVALID_HANDLE);
        return ERROR;
    }
    std::vector<gfx::Rect> rects;
    for (const proto::Rect& u : r.region) rects.push_back({u.left, u.top, u.right, u.bottom});
    out->rgn = gfx::Region::FromRects(rects);
    if (out->rgn.Empty()) return NULLREGION;
    return out->rgn.Rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

BOOL WINAPI UpdateWindow(HWND hwnd)
{
    std::optional<proto::BeginPaint::Reply> update = UpdateOf(hwnd, proto::kUpdateLook);
    if (!update) return FALSE;
    const proto::BeginPaint::Reply& r = *update;
    // WM_PAINT at once, past the queue, when something needs painting.
    if (!r.region.empty()) SendMessageW(hwnd, WM_PAINT, 0, 0);
    return TRUE;
}

BOOL WINAPI RedrawWindow(HWND hwnd, const RECT* rect, HRGN rgn, UINT flags)
{
    bool children = (flags & RDW_ALLCHILDREN) && !(flags & RDW_NOCHILDREN);
    bool ok = true;
    if (flags & RDW_INVALIDATE) {
        bool erase = (flags & RDW_ERASE) && !(flags & RDW_NOERASE);
        ok = rgn ? InvalidateRegion(hwnd, rgn, erase, false, children)
                 : Invalidate(hwnd, rect, erase, false, children);
    } else if (flags & RDW_VALIDATE) {
        ok = rgn ? InvalidateRegion(hwnd, rgn, false, true, children)
                 : Invalidate(hwnd, rect, false, true, children);
    }
    if (!ok) return FALSE;
    if (hwnd && (flags & (RDW_UPDATENOW | RDW_ERASENOW))) {
        UpdateWindow(hwnd);
        if (children) {
            // Children paint after their parent, front to back.
            std::vector<HWND> stack;
            for (HWND c = GetWindow(hwnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
                stack.push_back(c);
            while (!stack.empty()) {
                HWND w = stack.back();
                stack.pop_back();
                UpdateWindow(w);
                for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
                    stack.push_back(c);
            }
        }
    }
    return TRUE;
}

}  // extern "C"
