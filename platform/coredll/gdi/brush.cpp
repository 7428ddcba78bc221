// Brushes: solid, pattern and system colour brushes.
#include "gdi.h"

#include "../client.h"

#include "gfx/Bmp.h"

using namespace coredll;
using namespace coredll::gdi;

namespace coredll::gdi {

HBRUSH SysColorBrush(int index)
{
    uint32_t i = uint32_t(index) & ~uint32_t(SYS_COLOR_INDEX_FLAG);
    if (i >= C_SYS_COLOR_TYPES) return nullptr;
    static HBRUSH brushes[C_SYS_COLOR_TYPES] = {};
    COLORREF colour = GetSysColor(int(i));
    Guard g(Lock());
    auto* b = FindAs<Brush>(brushes[i], OBJ_BRUSH);
    if (!b) {
        auto nb = std::make_unique<Brush>();
        nb->type = OBJ_BRUSH;
        nb->stock = true;
        b = nb.get();
        brushes[i] = static_cast<HBRUSH>(Insert(std::move(nb)));
    }
    // The brush keeps the handle and follows the colour as it is now.
    b->colour = colour;
    return brushes[i];
}

bool ResolveBrush(HBRUSH brush, Canvas& canvas, gfx::Brush& out)
{
    uintptr_t v = reinterpret_cast<uintptr_t>(brush);
    if (v > 0 && v <= C_SYS_COLOR_TYPES) {   // (HBRUSH)(COLOR_x + 1)
        out = gfx::Brush(Colour(GetSysColor(int(v - 1))));
        return true;
    }
    auto* b = FindAs<Brush>(brush, OBJ_BRUSH);
    if (!b || b->style == BS_NULL) return false;
    if (b->pattern) {
        // The brush origin is in device coordinates.
        canvas.pattern = b->pattern->View();
        gfx::Point origin{canvas.dc->s.brushOrg.x + canvas.ox, canvas.dc->s.brushOrg.y + canvas.oy};
        out = gfx::Brush(&canvas.pattern, origin);
        return true;
    }
    out = gfx::Brush(Colour(b->colour));
    return true;
}

}  // namespace coredll::gdi

static HBRUSH NewBrush(UINT style, COLORREF colour, std::shared_ptr<gfx::Bitmap> pattern)
{
    auto b = std::make_unique<Brush>();
    b->type = OBJ_BRUSH;
    b->style = style;
    b->colour = colour & 0x00FFFFFF;
    b->pattern = std::move(pattern);
    Guard g(Lock());
    return static_cast<HBRUSH>(Insert(std::move(b)));
}

extern "C" {

HBRUSH WINAPI CreateSolidBrush(COLORREF colour) { return NewBrush(BS_SOLID, colour, nullptr); }

HBRUSH WINAPI GetSysColorBrush(int index)
{
    HBRUSH b = SysColorBrush(index);
    if (!b) SetLastError(ERROR_INVALID_PARAMETER);
    return b;
}

HBRUSH WINAPI CreatePatternBrush(HBITMAP bitmap)
{
    std::shared_ptr<gfx::Bitmap> copy;
    {
        Guard g(Lock());
        gfx::Surface s = BitmapSurface(bitmap);
        if (s.Empty()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        // The brush keeps its own copy: the bitmap may be deleted afterwards.
        copy = std::make_shared<gfx::Bitmap>(s.width, s.height);
        for (int y = 0; y < s.height; ++y)
            std::copy(s.Row(y), s.Row(y) + s.width, copy->View().Row(y));
    }
    return NewBrush(BS_PATTERN, 0, std::move(copy));
}

HBRUSH WINAPI CreateDIBPatternBrushPt(const void* packedDib, UINT usage)
{
    if (!packedDib) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The DIB's size follows from its header; read no further than that says.
    const auto* h = static_cast<const BITMAPINFOHEADER*>(packedDib);
    if (h->biSize < sizeof(BITMAPINFOHEADER) || h->biSize > 124 || h->biWidth <= 0 ||
        h->biWidth > 4096 || h->biHeight == 0 || h->biHeight > 4096 || h->biHeight < -4096) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    size_t colours = h->biClrUsed ? h->biClrUsed : (h->biBitCount <= 8 ? 1u << h->biBitCount : 0);
    if (h->biCompression == BI_BITFIELDS && h->biSize == sizeof(BITMAPINFOHEADER)) colours = 3;
    size_t rows = size_t(h->biHeight < 0 ? -h->biHeight : h->biHeight);
    size_t stride = ((size_t(h->biWidth) * h->biBitCount + 31) / 32) * 4;
    size_t size = h->biSize + colours * 4 + stride * rows;
    auto dib = gfx::DecodeDib({static_cast<const uint8_t*>(packedDib), size});
    if (!dib) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return NewBrush(BS_DIBPATTERNPT, 0, std::make_shared<gfx::Bitmap>(std::move(*dib)));
}

HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH* lb)
{
    if (!lb) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    switch (lb->lbStyle) {
    case BS_SOLID: return NewBrush(BS_SOLID, lb->lbColor, nullptr);
    case BS_NULL: return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    case BS_PATTERN: return CreatePatternBrush(reinterpret_cast<HBITMAP>(lb->lbHatch));
    case BS_DIBPATTERNPT:
        return CreateDIBPatternBrushPt(reinterpret_cast<const void*>(lb->lbHatch), 0);
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
    }
}

BOOL WINAPI SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT old)
{
    return ExchangePoint(hdc, &DCState::brushOrg, x, y, old);
}

}  // extern "C"
