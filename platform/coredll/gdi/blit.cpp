// Block transfers between DCs: BitBlt, StretchBlt, MaskBlt, TransparentBlt and AlphaBlend.
#include "gdi.h"

#include <optional>

using namespace coredll;
using namespace coredll::gdi;

namespace {

// A negative extent runs the other way: BitBlt treats it as the same rectangle.
void Normalize(int& x, int& w, int& sx)
{
    if (w < 0) {
        x += w;
        sx += w;
        w = -w;
    }
}

// The pixels a transfer reads. A source DC that is also the destination is read through the
// destination's canvas, so that one canvas writes the surface back; no source DC (a raster
// operation that reads none) leaves the surface empty.
class SourceCanvas {
public:
    SourceCanvas(DC* src, const Canvas& dst)
    {
        if (!src) return;
        const Canvas* from = &dst;
        if (src != dst.dc) from = &own_.emplace(src);
        surface = from->surface, dx = from->dx, dy = from->dy;
    }
    // A source rectangle from its logical origin and extent.
    gfx::Rect map(int x, int y, int w, int h) const
    {
        return {x + dx, y + dy, x + dx + w, y + dy + h};
    }

    gfx::Surface surface;
    int dx = 0, dy = 0;

private:
    std::optional<Canvas> own_;
};

// What StretchBlt, TransparentBlt and AlphaBlend share: both DCs must exist, and the source
// rectangle (sx, sy, sw, sh) lands on the destination rectangle (x, y, w, h). Only the moving
// of the pixels differs: move(canvas, dr, source, sr) returns false when gfx refuses the
// rectangles. `valid` false refuses the call's other parameters.
template <class Move>
BOOL ScaledTransfer(HDC hdcDest, int x, int y, int w, int h, HDC hdcSrc, int sx, int sy, int sw,
                    int sh, bool valid, Move move)
{
    Guard g(Lock());
    DC* dst = FindDC(hdcDest);
    DC* src = FindDC(hdcSrc);
    if (!dst || !src) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!valid) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Canvas d(dst);
    if (!d.ok()) return TRUE;
    SourceCanvas s(src, d);
    gfx::Rect dr = d.map(x, y, x + w, y + h);
    if (!move(d, dr, s.surface, s.map(sx, sy, sw, sh))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    d.touch(gfx::Normalized(dr));
    return TRUE;
}

// A memory DC drawing on a monochrome bitmap.
bool IsMonochrome(DC* dc)
{
    if (dc->kind != DCKind::Memory) return false;
    const Bitmap* b = FindAs<Bitmap>(dc->s.bitmap, OBJ_BITMAP);
    return b && b->bitsPixel == 1;
}

}  // namespace

extern "C" {

BOOL WINAPI BitBlt(HDC hdcDest, int x, int y, int w, int h, HDC hdcSrc, int sx, int sy, DWORD rop)
{
    Guard g(Lock());
    DC* dst = FindDC(hdcDest);
    DC* src = hdcSrc ? FindDC(hdcSrc) : nullptr;
    bool needSource = gfx::RopUsesSource(rop);
    if (!dst || (needSource && !src)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    Normalize(x, w, sx);
    Normalize(y, h, sy);
    Canvas d(dst);
    if (!d.ok()) return TRUE;
    gfx::Brush brush;
    bool haveBrush = ResolveBrush(static_cast<HBRUSH>(dst->s.brush), d, brush);
    if (gfx::RopUsesPattern(rop) && !haveBrush) brush = gfx::Brush(gfx::Colour(0));
    SourceCanvas s(needSource ? src : nullptr, d);
    gfx::Point p = d.map(x, y);
    // Between a monochrome and a colour bitmap the bits convert as the platform documents: to
    // monochrome, the source's background colour becomes white and every other colour black;
    // from monochrome, white becomes the destination's background colour and black its text
    // colour.
    std::optional<gfx::Bitmap> converted;
    int fromX = sx + s.dx, fromY = sy + s.dy;
    const bool dstMono = IsMonochrome(dst), srcMono = needSource && IsMonochrome(src);
    if (needSource && !s.surface.Empty() && dstMono != srcMono && w > 0 && h > 0 &&
        (converted = gfx::Bitmap::Create(w, h, 0))) {
        const gfx::Colour key = Colour(src->s.bkColour);
        const gfx::Colour fore = Colour(dst->s.textColour), back = Colour(dst->s.bkColour);
        gfx::Surface out = converted->View();
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col) {
                const uint32_t c = s.surface.Get(fromX + col, fromY + row) & 0xFFFFFF;
                out.Row(row)[col] = dstMono ? (c == key ? 0xFFFFFF : 0)
                                            : (c == 0xFFFFFF ? back : fore);
            }
        s.surface = out;
        fromX = fromY = 0;
    }
    if (!gfx::BitBlt(d.surface, p.x, p.y, w, h, s.surface, fromX, fromY, rop, brush,
                     d.clip()))
        return needSource && s.surface.Empty() ? TRUE : FALSE;
    d.touch(gfx::Rect::FromXYWH(p.x, p.y, w, h));
    return TRUE;
}

BOOL WINAPI StretchBlt(HDC hdcDest, int x, int y, int w, int h, HDC hdcSrc, int sx, int sy,
                       int sw, int sh, DWORD rop)
{
    // An operation that reads no source ignores the source DC, as BitBlt does.
    if (!gfx::RopUsesSource(rop)) return PatBlt(hdcDest, x, y, w, h, rop);
    return ScaledTransfer(hdcDest, x, y, w, h, hdcSrc, sx, sy, sw, sh, true,
                          [rop](Canvas& d, const gfx::Rect& dr, const gfx::Surface& src,
                                const gfx::Rect& sr) {
                              gfx::Brush brush;
                              if (!ResolveBrush(static_cast<HBRUSH>(d.dc->s.brush), d, brush))
                                  brush = gfx::Brush(gfx::Colour(0));
                              return gfx::StretchBlt(d.surface, dr, src, sr, rop, brush,
                                                     d.clip());
                          });
}

BOOL WINAPI MaskBlt(HDC hdcDest, int x, int y, int w, int h, HDC hdcSrc, int sx, int sy,
                    HBITMAP mask, int mx, int my, DWORD rop4)
{
    DWORD fore = rop4 & 0x00FFFFFF;
    DWORD back = ((rop4 >> 8) & 0x00FF0000) | (rop4 & 0x0000FFFF);
    if (!mask) return BitBlt(hdcDest, x, y, w, h, hdcSrc, sx, sy, fore);
    Guard g(Lock());
    DC* dst = FindDC(hdcDest);
    gfx::Surface m = BitmapSurface(mask);
    if (!dst || m.Empty() || w < 0 || h < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!gfx::Bitmap::ValidSize(std::max(w, 1), std::max(h, 1))) return FALSE;
    if (w == 0 || h == 0) return TRUE;
    // Both results of the area, then a pick by the mask: 1 bits take the foreground operation.
    HDC tmp = CreateCompatibleDC(hdcDest);
    HBITMAP fb = CreateCompatibleBitmap(hdcDest, w, h), bb = CreateCompatibleBitmap(hdcDest, w, h);
    if (!tmp || !fb || !bb) {
        DeleteDC(tmp);
        DeleteObject(fb);
        DeleteObject(bb);
        return FALSE;
    }
    HGDIOBJ old = SelectObject(tmp, fb);
    SelectObject(tmp, GetCurrentObject(hdcDest, OBJ_BRUSH));
    BitBlt(tmp, 0, 0, w, h, hdcDest, x, y, SRCCOPY);
    BitBlt(tmp, 0, 0, w, h, hdcSrc, sx, sy, fore);
    SelectObject(tmp, bb);
    BitBlt(tmp, 0, 0, w, h, hdcDest, x, y, SRCCOPY);
    BitBlt(tmp, 0, 0, w, h, hdcSrc, sx, sy, back);
    SelectObject(tmp, old);
    gfx::Surface fs = BitmapSurface(fb), bs = BitmapSurface(bb);
    for (int yy = 0; yy < h; ++yy)
        for (int xx = 0; xx < w; ++xx)
            if (!(m.Get(mx + xx, my + yy) & 0x00FFFFFF)) fs.Row(yy)[xx] = bs.Row(yy)[xx];
    HGDIOBJ prev = SelectObject(tmp, fb);
    BOOL ok = BitBlt(hdcDest, x, y, w, h, tmp, 0, 0, SRCCOPY);
    SelectObject(tmp, prev);
    DeleteDC(tmp);
    DeleteObject(fb);
    DeleteObject(bb);
    return ok;
}

BOOL WINAPI TransparentBlt(HDC hdcDest, int x, int y, int w, int h, HDC hdcSrc, int sx, int sy,
                           int sw, int sh, UINT key)
{
    return ScaledTransfer(hdcDest, x, y, w, h, hdcSrc, sx, sy, sw, sh, true,
                          [key](Canvas& d, const gfx::Rect& dr, const gfx::Surface& src,
                                const gfx::Rect& sr) {
                              return gfx::TransparentBlt(d.surface, dr, src, sr, Colour(key),
                                                         d.clip());
                          });
}

BOOL WINAPI AlphaBlend(HDC hdcDest, int x, int y, int w, int h, HDC hdcSrc, int sx, int sy,
                       int sw, int sh, BLENDFUNCTION blend)
{
    bool valid = blend.BlendOp == AC_SRC_OVER && w >= 0 && h >= 0 && sw >= 0 && sh >= 0;
    return ScaledTransfer(hdcDest, x, y, w, h, hdcSrc, sx, sy, sw, sh, valid,
                          [blend](Canvas& d, const gfx::Rect& dr, const gfx::Surface& src,
                                  const gfx::Rect& sr) {
                              return gfx::AlphaBlend(d.surface, dr, src, sr,
                                                     blend.SourceConstantAlpha,
                                                     (blend.AlphaFormat & AC_SRC_ALPHA) != 0,
                                                     d.clip());
                          });
}

}  // extern "C"
