// Bitmaps: compatible bitmaps, DIB sections in every depth, bitmaps from bits, and DIBs drawn
// straight to a DC.
#include "gdi.h"

#include "../client.h"

#include "gfx/Bmp.h"

#include <cstdlib>

using namespace coredll;
using namespace coredll::gdi;

namespace coredll::gdi {

namespace {

int Shift(DWORD mask)
{
    int s = 0;
    while (mask && !(mask & 1)) mask >>= 1, ++s;
    return s;
}
int Bits(DWORD mask)
{
    mask >>= Shift(mask);
    int n = 0;
    while (mask & 1) mask >>= 1, ++n;
    return n;
}
uint8_t Expand(uint32_t v, int bits)
{
    if (bits <= 0) return 0;
    if (bits >= 8) return uint8_t(v >> (bits - 8));
    uint32_t max = (1u << bits) - 1;
    return uint8_t((v * 255 + max / 2) / max);
}
uint32_t Field(uint8_t c, DWORD mask)
{
    int bits = Bits(mask);
    uint32_t v = bits >= 8 ? uint32_t(c) << (bits - 8) : uint32_t(c) >> (8 - bits);
    return (v << Shift(mask)) & mask;
}

}  // namespace

Bitmap::~Bitmap()
{
    if (dib) std::free(bits);
}

gfx::Surface Bitmap::surface()
{
    if (!dib || !direct()) return pixels.View();
    return gfx::Surface{reinterpret_cast<uint32_t*>(rowBits(0)), width, height, stride / 4};
}

void Bitmap::pull(const gfx::Rect& area)
{
    if (!dib || direct()) return;
    gfx::Rect r = gfx::Intersect(area, gfx::Rect{0, 0, width, height});
    int bpp = header.biBitCount;
    for (int y = r.top; y < r.bottom; ++y) {
        const uint8_t* row = rowBits(y);
        uint32_t* out = pixels.View().Row(y);
        for (int x = r.left; x < r.right; ++x) {
            uint32_t c = 0;
            switch (bpp) {
            case 1: case 4: case 8: {
                int per = 8 / bpp;
                unsigned index = (row[x / per] >> ((per - 1 - x % per) * bpp)) & ((1u << bpp) - 1);
                if (index < colours.size())
                    c = gfx::Rgb(colours[index].rgbRed, colours[index].rgbGreen,
                                 colours[index].rgbBlue);
                break;
            }
            case 16: case 32: {
                uint32_t v =
                    bpp == 16 ? uint32_t(row[x * 2] | (row[x * 2 + 1] << 8))
                              : uint32_t(row[x * 4] | (row[x * 4 + 1] << 8) |
                                         (row[x * 4 + 2] << 16) | (uint32_t(row[x * 4 + 3]) << 24));
                c = gfx::Rgb(Expand((v & masks[0]) >> Shift(masks[0]), Bits(masks[0])),
                             Expand((v & masks[1]) >> Shift(masks[1]), Bits(masks[1])),
                             Expand((v & masks[2]) >> Shift(masks[2]), Bits(masks[2])));
                break;
            }
            case 24: c = gfx::Rgb(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]); break;
            }
            out[x] = c;
        }
    }
}

void Bitmap::push(const gfx::Rect& area)
{
    if (!dib || direct()) return;
    gfx::Rect r = gfx::Intersect(area, gfx::Rect{0, 0, width, height});
    int bpp = header.biBitCount;
    for (int y = r.top; y < r.bottom; ++y) {
        uint8_t* row = rowBits(y);
        const uint32_t* in = pixels.View().Row(y);
        for (int x = r.left; x < r.right; ++x) {
            uint32_t c = in[x];
            switch (bpp) {
            case 1: case 4: case 8: {
                // The nearest colour of the table.
                unsigned best = 0;
                int bestD = 1 << 30;
                for (unsigned i = 0; i < colours.size(); ++i) {
                    int dr = int(colours[i].rgbRed) - gfx::RedOf(c);
                    int dg = int(colours[i].rgbGreen) - gfx::GreenOf(c);
                    int db = int(colours[i].rgbBlue) - gfx::BlueOf(c);
                    int d = dr * dr + dg * dg + db * db;
                    if (d < bestD) bestD = d, best = i;
                    if (d == 0) break;
                }
                int per = 8 / bpp;
                int shift = (per - 1 - x % per) * bpp;
                uint8_t& b = row[x / per];
                b = uint8_t((b & ~(((1u << bpp) - 1) << shift)) | (best << shift));
                break;
            }
            case 16: case 32: {
                uint32_t v = Field(gfx::RedOf(c), masks[0]) | Field(gfx::GreenOf(c), masks[1]) |
                             Field(gfx::BlueOf(c), masks[2]);
                for (int i = 0; i < bpp / 8; ++i) row[x * (bpp / 8) + i] = uint8_t(v >> (8 * i));
                break;
            }
            case 24:
                row[x * 3] = gfx::BlueOf(c);
                row[x * 3 + 1] = gfx::GreenOf(c);
                row[x * 3 + 2] = gfx::RedOf(c);
                break;
            }
        }
    }
}

gfx::Surface BitmapSurface(HBITMAP bitmap)
{
    auto* b = FindAs<Bitmap>(bitmap, OBJ_BITMAP);
    if (!b) return {};
    if (!b->direct()) b->pull(gfx::Rect{0, 0, b->width, b->height});
    return b->surface();
}

HBITMAP CreateBitmapObject(gfx::Bitmap pixels, int bitsPixel)
{
    auto b = std::make_unique<Bitmap>();
    b->type = OBJ_BITMAP;
    b->width = pixels.Width();
    b->height = pixels.Height();
    b->bitsPixel = bitsPixel;
    b->pixels = std::move(pixels);
    Guard g(Lock());
    return static_cast<HBITMAP>(Insert(std::move(b)));
}

}  // namespace coredll::gdi

// A packed DIB made from a header and separate bits, for the decoder. The sizes come from the
// header, which the caller vouches for as the platform's API does.
static std::optional<gfx::Bitmap> DecodeSplitDib(const BITMAPINFO* info, const void* bits,
                                                 UINT usage)
{
    if (!info || !bits || usage != DIB_RGB_COLORS) return std::nullopt;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > 124 || h.biWidth <= 0 ||
        h.biWidth > gfx::kMaxDibSide || h.biHeight == 0 || h.biHeight > gfx::kMaxDibSide ||
        h.biHeight < -gfx::kMaxDibSide)
        return std::nullopt;
    size_t colours = h.biClrUsed ? std::min<size_t>(h.biClrUsed, 256)
                                 : (h.biBitCount <= 8 ? 1u << h.biBitCount : 0);
    size_t masks = h.biCompression == BI_BITFIELDS && h.biSize == sizeof(BITMAPINFOHEADER) ? 12 : 0;
    size_t rows = size_t(h.biHeight < 0 ? -h.biHeight : h.biHeight);
    size_t stride = ((size_t(h.biWidth) * h.biBitCount + 31) / 32) * 4;
    size_t bitsSize = h.biSizeImage && h.biCompression != BI_RGB ? h.biSizeImage : stride * rows;
    size_t head = h.biSize + masks + colours * 4;
    std::vector<uint8_t> packed(head + bitsSize);
    memcpy(packed.data(), info, head);
    memcpy(packed.data() + head, bits, bitsSize);
    return gfx::DecodeDib(packed);
}

extern "C" {

HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int width, int height)
{
    // Compatible with what the DC draws on: a memory DC draws on its selected bitmap (the
    // 1 x 1 monochrome one it starts with), a window DC on the screen.
    bool monochrome = false;
    {
        Guard g(Lock());
        DC* dc = FindDC(hdc);
        if (!dc) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        if (dc->kind == DCKind::Memory) {
            const Bitmap* selected = FindAs<Bitmap>(dc->s.bitmap, OBJ_BITMAP);
            monochrome = !selected || selected->bitsPixel == 1;
        }
    }
    if (width < 0 || height < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A zero size gives the 1x1 monochrome bitmap, as on the platform.
    if (width == 0 || height == 0) return CreateBitmap(1, 1, 1, 1, nullptr);
    if (monochrome) return CreateBitmap(width, height, 1, 1, nullptr);
    auto pixels = gfx::Bitmap::Create(width, height, 0);
    if (!pixels) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return CreateBitmapObject(std::move(*pixels), Process().bitsPerPixel);
}

HBITMAP WINAPI CreateBitmap(int width, int height, UINT planes, UINT bitsPerPel, const void* data)
{
    if (width < 0 || height < 0 || planes > 1 ||
        (bitsPerPel != 1 && bitsPerPel != 2 && bitsPerPel != 4 && bitsPerPel != 8 &&
         bitsPerPel != 16 && bitsPerPel != 24 && bitsPerPel != 32)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (width == 0 || height == 0) width = height = 1, bitsPerPel = 1, data = nullptr;
    auto pixels = gfx::Bitmap::Create(width, height, 0);
    if (!pixels) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (data) {
        // Device-dependent bits: rows top-down, each padded to 16 bits.
        const auto* in = static_cast<const uint8_t*>(data);
        size_t stride = ((size_t(width) * bitsPerPel + 15) / 16) * 2;
        for (int y = 0; y < height; ++y) {
            const uint8_t* row = in + size_t(y) * stride;
            uint32_t* out = pixels->View().Row(y);
            for (int x = 0; x < width; ++x) {
                uint32_t c = 0;
                switch (bitsPerPel) {
                case 1: c = (row[x / 8] >> (7 - x % 8)) & 1 ? 0xFFFFFF : 0; break;
                case 2: {
                    unsigned v = (row[x / 4] >> ((3 - x % 4) * 2)) & 3;
                    c = v * 0x555555;
                    break;
                }
                case 4: {
                    unsigned v = (row[x / 2] >> ((1 - x % 2) * 4)) & 15;
                    c = v * 0x111111;
                    break;
                }
                case 8: c = row[x] * 0x010101u; break;
                case 16: c = gfx::From565(uint16_t(row[x * 2] | (row[x * 2 + 1] << 8))); break;
                case 24: c = gfx::Rgb(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]); break;
                case 32: c = uint32_t(row[x * 4] | (row[x * 4 + 1] << 8) | (row[x * 4 + 2] << 16) |
                                      (uint32_t(row[x * 4 + 3]) << 24));
                         break;
                }
                out[x] = c;
            }
        }
    }
    return CreateBitmapObject(std::move(*pixels), int(bitsPerPel));
}

HBITMAP WINAPI CreateBitmapIndirect(const BITMAP* bm)
{
    if (!bm) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateBitmap(bm->bmWidth, bm->bmHeight, bm->bmPlanes, bm->bmBitsPixel, bm->bmBits);
}

HBITMAP WINAPI CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bitsOut,
                                HANDLE section, DWORD offset)
{
    if (bitsOut) *bitsOut = nullptr;
    if (!info || usage != DIB_RGB_COLORS || section) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const BITMAPINFOHEADER& h = info->bmiHeader;
    int bpp = h.biBitCount;
    bool okDepth = bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
    bool okCompression = h.biCompression == BI_RGB ||
                         (h.biCompression == BI_BITFIELDS && (bpp == 16 || bpp == 32));
    int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    if (h.biSize < sizeof(BITMAPINFOHEADER) || !okDepth || !okCompression || h.biWidth <= 0 ||
        height <= 0 || h.biHeight == INT32_MIN || !gfx::Bitmap::ValidSize(h.biWidth, height)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto b = std::make_unique<Bitmap>();
    b->type = OBJ_BITMAP;
    b->dib = true;
    b->width = h.biWidth;
    b->height = height;
    b->bitsPixel = bpp;
    b->header = h;
    b->header.biSize = sizeof(BITMAPINFOHEADER);
    size_t rowBytes = ((size_t(h.biWidth) * bpp + 31) / 32) * 4;
    b->bitsSize = rowBytes * size_t(height);
    b->header.biSizeImage = DWORD(b->bitsSize);
    b->stride = h.biHeight < 0 ? ptrdiff_t(rowBytes) : -ptrdiff_t(rowBytes);
    const auto* after = reinterpret_cast<const uint8_t*>(info) + h.biSize;
    if (h.biCompression == BI_BITFIELDS) {
        memcpy(b->masks, after, sizeof(b->masks));
        after += sizeof(b->masks);
    } else if (bpp == 16) {
        b->masks[0] = 0x7C00, b->masks[1] = 0x03E0, b->masks[2] = 0x001F;
    } else if (bpp == 32) {
        b->masks[0] = 0xFF0000, b->masks[1] = 0xFF00, b->masks[2] = 0xFF;
    }
    if ((bpp == 16 || bpp == 32) && (!b->masks[0] || !b->masks[1] || !b->masks[2])) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (bpp <= 8) {
        size_t n = h.biClrUsed ? std::min<size_t>(h.biClrUsed, 1u << bpp) : 1u << bpp;
        const auto* table = reinterpret_cast<const RGBQUAD*>(after);
        b->colours.assign(table, table + n);
    }
    b->bits = std::calloc(1, b->bitsSize);
    if (!b->bits) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (!b->direct()) {
        auto pixels = gfx::Bitmap::Create(b->width, b->height, 0);
        if (!pixels) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        b->pixels = std::move(*pixels);
    }
    void* bits = b->bits;
    Guard g(Lock());
    HBITMAP handle = static_cast<HBITMAP>(Insert(std::move(b)));
    if (bitsOut) *bitsOut = bits;
    return handle;
}

UINT WINAPI GetDIBColorTable(HDC hdc, UINT start, UINT count, RGBQUAD* out)
{
    Guard g(Lock());
    DC* dc = FindDC(hdc);
    auto* b = dc ? FindAs<Bitmap>(dc->s.bitmap, OBJ_BITMAP) : nullptr;
    if (!b || !b->dib || !out || start >= b->colours.size()) return 0;
    UINT n = std::min<UINT>(count, UINT(b->colours.size()) - start);
    std::copy(b->colours.begin() + start, b->colours.begin() + start + n, out);
    return n;
}

UINT WINAPI SetDIBColorTable(HDC hdc, UINT start, UINT count, const RGBQUAD* in)
{
    Guard g(Lock());
    DC* dc = FindDC(hdc);
    auto* b = dc ? FindAs<Bitmap>(dc->s.bitmap, OBJ_BITMAP) : nullptr;
    if (!b || !b->dib || !in || start >= b->colours.size()) return 0;
    UINT n = std::min<UINT>(count, UINT(b->colours.size()) - start);
    std::copy(in, in + n, b->colours.begin() + start);
    return n;
}

int WINAPI StretchDIBits(HDC hdc, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                         const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop)
{
    auto dib = DecodeSplitDib(info, bits, usage);
    if (!dib) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Guard g(Lock());
    DC* dc = LookupDC(hdc);
    if (!dc) return 0;
    Canvas c(dc);
    if (!c.ok()) return 0;
    // DIB source coordinates count rows from the bottom for a bottom-up DIB.
    int srcTop = info->bmiHeader.biHeight > 0 ? dib->Height() - sy - sh : sy;
    gfx::Rect dst = gfx::Normalized(c.map(x, y, x + w, y + h));
    gfx::Brush brush;
    ResolveBrush(static_cast<HBRUSH>(dc->s.brush), c, brush);
    if (!gfx::StretchBlt(c.surface, c.map(x, y, x + w, y + h), dib->View(),
                         gfx::Rect{sx, srcTop, sx + sw, srcTop + sh}, rop, brush, c.clip()))
        return 0;
    c.touch(dst);
    return sh;
}

int WINAPI SetDIBitsToDevice(HDC hdc, int x, int y, DWORD w, DWORD h, int sx, int sy,
                             UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info,
                             UINT usage)
{
    if (!info || startScan != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    int r = StretchDIBits(hdc, x, y, int(w), int(h), sx, sy, int(w), int(h), bits, info, usage,
                          SRCCOPY);
    return r ? int(lines) : 0;
}

}  // extern "C"
