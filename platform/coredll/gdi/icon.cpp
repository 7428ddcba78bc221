// Icons: global handles whose pixels the server keeps (so another process can draw them), a
// local cache of those pixels, and DrawIconEx.
#include "gdi.h"

#include "../client.h"

#include <unordered_map>

using namespace coredll;
using namespace coredll::gdi;

namespace coredll::gdi {

namespace {

std::unordered_map<uint32_t, std::shared_ptr<const gfx::Icon>>& cache()
{
    static auto* c = new std::unordered_map<uint32_t, std::shared_ptr<const gfx::Icon>>;
    return *c;
}

}  // namespace

std::shared_ptr<const gfx::Icon> IconPixels(HICON icon)
{
    if (!icon) return nullptr;
    uint32_t key = Wire(icon);
    Guard g(Lock());
    auto it = cache().find(key);
    if (it != cache().end()) return it->second;
    proto::GetIcon::Reply r = Call(proto::GetIcon{key});
    size_t n = size_t(r.width) * r.height;
    if (r.error || n == 0 || r.colour.size() != n * 4 || r.mask.size() != n) return nullptr;
    std::vector<uint32_t> colour(n);
    for (size_t i = 0; i < n; ++i)
        colour[i] = uint32_t(r.colour[i * 4]) | (uint32_t(r.colour[i * 4 + 1]) << 8) |
                    (uint32_t(r.colour[i * 4 + 2]) << 16) | (uint32_t(r.colour[i * 4 + 3]) << 24);
    auto made =
        gfx::Icon::Create(int(r.width), int(r.height), std::move(colour), std::move(r.mask));
    if (!made) return nullptr;
    auto shared = std::make_shared<const gfx::Icon>(std::move(*made));
    cache()[key] = shared;
    return shared;
}

HICON RegisterIcon(gfx::Icon icon)
{
    proto::CreateIcon req;
    req.width = uint32_t(icon.width);
    req.height = uint32_t(icon.height);
    req.colour.resize(icon.colour.size() * 4);
    for (size_t i = 0; i < icon.colour.size(); ++i)
        for (int b = 0; b < 4; ++b)
            req.colour[i * 4 + size_t(b)] = uint8_t(icon.colour[i] >> (8 * b));
    req.mask = icon.mask;
    proto::CreateIcon::Reply r = Call(req);
    if (r.error) {
        SetLastError(r.error);
        return nullptr;
    }
    Guard g(Lock());
    cache()[r.handle] = std::make_shared<const gfx::Icon>(std::move(icon));
    return FromWire<HICON>(r.handle);
}

}  // namespace coredll::gdi

extern "C" {

HICON WINAPI CreateIconIndirect(PICONINFO info)
{
    if (!info || !info->hbmMask) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::optional<gfx::Icon> icon;
    {
        Guard g(Lock());
        gfx::Surface mask = BitmapSurface(info->hbmMask);
        if (mask.Empty()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        if (info->hbmColor) {
            gfx::Surface colour = BitmapSurface(info->hbmColor);
            if (colour.Empty()) {
                SetLastError(ERROR_INVALID_HANDLE);
                return nullptr;
            }
            icon = gfx::Icon::FromSurfaces(colour, mask, colour.width, colour.height);
        } else {
            // A monochrome icon: the mask bitmap holds the AND mask over the XOR image.
            int h = mask.height / 2;
            if (h > 0) {
                gfx::Surface andPart = mask.Sub({0, 0, mask.width, h});
                gfx::Surface xorPart = mask.Sub({0, h, mask.width, 2 * h});
                icon = gfx::Icon::FromSurfaces(xorPart, andPart, mask.width, h);
            }
        }
    }
    if (!icon) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return RegisterIcon(std::move(*icon));
}

BOOL WINAPI DestroyIcon(HICON icon)
{
    if (!icon) {
        SetLastError(ERROR_INVALID_ICON_HANDLE);
        return FALSE;
    }
    proto::Status r = Call(proto::DestroyIcon{Wire(icon)});
    if (r.error) {
        SetLastError(r.error == ERROR_INVALID_HANDLE ? ERROR_INVALID_ICON_HANDLE : r.error);
        return FALSE;
    }
    Guard g(Lock());
    cache().erase(Wire(icon));
    return TRUE;
}

BOOL WINAPI GetIconInfo(HICON icon, PICONINFO info)
{
    std::shared_ptr<const gfx::Icon> px = IconPixels(icon);
    if (!px || !info) {
        SetLastError(px ? ERROR_INVALID_PARAMETER : ERROR_INVALID_ICON_HANDLE);
        return FALSE;
    }
    gfx::Bitmap colour(px->width, px->height), mask(px->width, px->height);
    for (int y = 0; y < px->height; ++y)
        for (int x = 0; x < px->width; ++x) {
            colour.Set(x, y, px->ColourAt(x, y));
            mask.Set(x, y, px->MaskAt(x, y) ? 0xFFFFFF : 0);
        }
    info->fIcon = TRUE;
    info->xHotspot = DWORD(px->width / 2);
    info->yHotspot = DWORD(px->height / 2);
    info->hbmColor = CreateBitmapObject(std::move(colour), 32);
    info->hbmMask = CreateBitmapObject(std::move(mask), 1);
    return TRUE;
}

HICON WINAPI CopyIcon(HICON icon)
{
    std::shared_ptr<const gfx::Icon> px = IconPixels(icon);
    if (!px) {
        SetLastError(ERROR_INVALID_ICON_HANDLE);
        return nullptr;
    }
    return RegisterIcon(*px);
}

BOOL WINAPI DrawIconEx(HDC hdc, int x, int y, HICON icon, int cx, int cy, UINT step,
                       HBRUSH flickerFree, UINT flags)
{
    std::shared_ptr<const gfx::Icon> px = IconPixels(icon);
    if (!px) {
        SetLastError(ERROR_INVALID_ICON_HANDLE);
        return FALSE;
    }
    if (cx < 0 || cy < 0 || cx > gfx::kMaxIconSide || cy > gfx::kMaxIconSide ||
        !(flags & DI_NORMAL)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (flags & DI_DEFAULTSIZE) {
        if (!cx) cx = GetSystemMetrics(SM_CXICON);
        if (!cy) cy = GetSystemMetrics(SM_CYICON);
    }
    if (!cx) cx = px->width;
    if (!cy) cy = px->height;
    Guard g(Lock());
    DC* dc = LookupDC(hdc);
    if (!dc) return FALSE;
    Canvas c(dc);
    if (!c.ok()) return TRUE;
    gfx::Rect r = c.map(x, y, x + cx, y + cy);
    if (flickerFree) {
        // Drawn over the brush instead of what is there, as if through an off-screen image.
        gfx::Brush b;
        if (ResolveBrush(flickerFree, c, b)) gfx::FillRect(c.surface, r, b, c.clip());
    }
    if (!gfx::DrawIcon(c.surface, r.left, r.top, *px, cx, cy, int(flags & DI_NORMAL), c.clip())) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    c.touch(r);
    return TRUE;
}

BOOL WINAPI DrawIcon(HDC hdc, int x, int y, HICON icon)
{
    return DrawIconEx(hdc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE);
}

}  // extern "C"
