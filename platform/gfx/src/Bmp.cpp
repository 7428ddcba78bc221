#include "gfx/Bmp.h"

#include <bit>

#include "Bytes.h"
#include "gfx/Draw.h"
#include "Dib.h"

namespace gfx {

namespace detail {

size_t DibStride(int width, int bitCount)
{
    return ((size_t(width) * size_t(bitCount) + 31) / 32) * 4;
}

bool ParseDibHeader(std::span<const uint8_t> dib, DibHeader& h)
{
    if (!Has(dib, 0, 4)) return false;
    h.headerSize = U32(dib, 0);
    size_t paletteEntrySize = 4;
    uint32_t clrUsed = 0;
    if (h.headerSize == 12) {  // BITMAPCOREHEADER
        if (!Has(dib, 0, 12)) return false;
        h.width = U16(dib, 4);
        h.height = U16(dib, 6);
        h.bitCount = U16(dib, 10);
        h.compression = kBiRgb;
        paletteEntrySize = 3;
    } else if (h.headerSize >= 40 && h.headerSize <= 1024) {
        if (!Has(dib, 0, h.headerSize)) return false;
        h.width = S32(dib, 4);
        int32_t height = S32(dib, 8);
        if (height == INT32_MIN) return false;
        h.topDown = height < 0;
        h.height = height < 0 ? -height : height;
        h.bitCount = U16(dib, 14);
        h.compression = U32(dib, 16);
        h.imageSize = U32(dib, 20);
        clrUsed = U32(dib, 32);
    } else {
        return false;
    }
    if (h.width <= 0 || h.height <= 0 || h.width > kMaxDibSide || h.height > kMaxDibSide ||
        int64_t(h.width) * h.height > kMaxDibPixels)
        return false;
    switch (h.bitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return false;
    }
    size_t off = h.headerSize;
    switch (h.compression) {
    case kBiRgb:
        if (h.bitCount == 16) h.masks[0] = 0x7C00, h.masks[1] = 0x03E0, h.masks[2] = 0x001F;
        break;
    case kBiBitfields:
    case kBiAlphaBitfields: {
        if (h.bitCount != 16 && h.bitCount != 32) return false;
        int n = h.compression == kBiAlphaBitfields ? 4 : 3;
        if (h.headerSize >= 52) {
            // V2 and later headers carry the masks (and from 56 bytes the alpha mask) inside.
            for (int i = 0; i < 3; ++i) h.masks[i] = U32(dib, 40 + 4 * i);
            if (h.headerSize >= 56) h.masks[3] = U32(dib, 52);
        } else {
            if (!Has(dib, off, 4 * n)) return false;
            for (int i = 0; i < n; ++i) h.masks[i] = U32(dib, off + 4 * i);
            off += 4 * n;
        }
        break;
    }
    case kBiRle8:
        if (h.bitCount != 8 || h.topDown) return false;
        break;
    case kBiRle4:
        if (h.bitCount != 4 || h.topDown) return false;
        break;
    default:
        return false;
    }
    size_t entries = clrUsed;
    if (h.bitCount <= 8) {
        if (entries == 0 || entries > (1u << h.bitCount)) entries = size_t(1) << h.bitCount;
    } else if (entries > 256) {
        return false;  // an optional optimisation palette; absurd counts are malformed
    }
    if (!Has(dib, off, entries * paletteEntrySize)) {
        // Some writers leave the table short; accept what fits for palettised images.
        if (h.bitCount > 8) return false;
        entries = (dib.size() - std::min(off, dib.size())) / paletteEntrySize;
        if (entries == 0) return false;
    }
    h.palette.resize(h.bitCount <= 8 ? entries : 0);
    for (size_t i = 0; i < h.palette.size(); ++i) {
        const size_t p = off + i * paletteEntrySize;
        h.palette[i] = Rgb(dib[p + 2], dib[p + 1], dib[p]);
    }
    h.bitsOffset = off + entries * paletteEntrySize;
    return true;
}

namespace {

struct Field {
    uint32_t mask;
    int shift, bits;
};

Field MakeField(uint32_t mask)
{
    if (!mask) return {0, 0, 0};
    int shift = std::countr_zero(mask);
    int bits = std::countr_one(mask >> shift);
    return {mask, shift, bits};
}

// Scale a field value to 8 bits by replicating its bits downward.
uint32_t Expand(uint32_t pixel, const Field& f)
{
    if (f.bits == 0) return 0;
    uint32_t v = (pixel & f.mask) >> f.shift;
    if (f.bits >= 8) return (v >> (f.bits - 8)) & 0xFF;
    const uint32_t top = v << (8 - f.bits);
    uint32_t out = 0;
    for (int s = 0; s < 8; s += f.bits) out |= top >> s;
    return out & 0xFF;
}

Colour PaletteAt(const DibHeader& h, uint32_t index)
{
    return index < h.palette.size() ? h.palette[index] : 0;
}

// RLE8/RLE4 into a top-down image of `rows` rows from a bottom-up stream. Pixels the stream
// skips stay index 0's colour, as an absent pixel would.
bool DecodeRle(const DibHeader& h, std::span<const uint8_t> bits, int rows, Bitmap& out)
{
    const bool four = h.compression == kBiRle4;
    const Surface s = out.View();
    FillRect(s, s.Bounds(), PaletteAt(h, 0));
    auto put = [&](int x, int y, uint32_t index) {
        // Stream row y counts from the bottom of the whole picture.
        int row = h.height - 1 - y;
        if (x < h.width && row >= 0 && row < rows) s.Row(row)[x] = PaletteAt(h, index);
    };
    size_t p = 0;
    int x = 0, y = 0;
    while (Has(bits, p, 2)) {
        uint8_t n = bits[p], v = bits[p + 1];
        p += 2;
        if (n > 0) {  // a run of n pixels
            for (int i = 0; i < n && x < h.width; ++i, ++x)
                put(x, y, four ? ((i & 1) ? v & 0x0F : v >> 4) : v);
            continue;
        }
        if (v == 0) {  // end of line
            x = 0;
            if (++y >= h.height) return true;
        } else if (v == 1) {  // end of bitmap
            return true;
        } else if (v == 2) {  // delta
            if (!Has(bits, p, 2)) return false;
            x += bits[p];
            y += bits[p + 1];
            p += 2;
            if (y >= h.height) return true;
        } else {  // v literal pixels, padded to a 16-bit boundary
            size_t bytes = four ? (v + 1) / 2 : v;
            if (!Has(bits, p, bytes)) return false;
            for (int i = 0; i < v; ++i, ++x) {
                uint8_t b = bits[p + (four ? i / 2 : i)];
                if (x < h.width) put(x, y, four ? ((i & 1) ? b & 0x0F : b >> 4) : b);
            }
            p += (bytes + 1) & ~size_t(1);
        }
    }
    return true;  // a stream that ends without its end marker keeps what it drew
}

}  // namespace

bool DecodeDibBits(const DibHeader& h, std::span<const uint8_t> bits, int rows, Bitmap& out)
{
    if (rows <= 0 || rows > h.height) return false;
    const bool rle = h.compression == kBiRle8 || h.compression == kBiRle4;
    // Uncompressed bits are checked against the data below; a run-length stream can describe
    // any size in a few bytes, so it may claim no more than 1024 pixels per byte.
    if (rle && int64_t(h.width) * rows > std::max<int64_t>(int64_t(bits.size()) * 1024, 65536))
        return false;
    const size_t stride = DibStride(h.width, h.bitCount);
    // Only the first `rows` rows in memory are read: all of a plain image, or an icon's XOR
    // half (its AND mask follows in memory). Checked before allocating anything.
    if (!rle && !Has(bits, 0, stride * size_t(rows))) return false;
    auto bmp = Bitmap::Create(h.width, rows);
    if (!bmp) return false;
    out = std::move(*bmp);
    if (rle) {
        size_t n = h.imageSize ? std::min<size_t>(h.imageSize, bits.size()) : bits.size();
        return DecodeRle(h, bits.first(n), rows, out);
    }
    const Field r = MakeField(h.masks[0]), g = MakeField(h.masks[1]), b = MakeField(h.masks[2]),
                a = MakeField(h.masks[3]);
    const Surface s = out.View();
    for (int row = 0; row < rows; ++row) {
        // Bottom-up data stores the bottom picture row first: for an icon whose XOR image is
        // `rows` rows, memory row i is picture row rows - 1 - i.
        const int mem = h.topDown ? row : rows - 1 - row;
        const uint8_t* src = bits.data() + size_t(mem) * stride;
        uint32_t* d = s.Row(row);
        switch (h.bitCount) {
        case 1:
        case 4:
        case 8: {
            const int bpp = h.bitCount, perByte = 8 / bpp, mask = (1 << bpp) - 1;
            for (int x = 0; x < h.width; ++x) {
                int shift = 8 - bpp * (x % perByte + 1);
                d[x] = PaletteAt(h, (src[x / perByte] >> shift) & mask);
            }
            break;
        }
        case 16:
            for (int x = 0; x < h.width; ++x) {
                uint32_t px = uint32_t(src[2 * x]) | (uint32_t(src[2 * x + 1]) << 8);
                d[x] = (Expand(px, r) << 16) | (Expand(px, g) << 8) | Expand(px, b) |
                       (Expand(px, a) << 24);
            }
            break;
        case 24:
            for (int x = 0; x < h.width; ++x)
                d[x] = Rgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]);
            break;
        case 32:
            for (int x = 0; x < h.width; ++x) {
                uint32_t px = uint32_t(src[4 * x]) | (uint32_t(src[4 * x + 1]) << 8) |
                              (uint32_t(src[4 * x + 2]) << 16) | (uint32_t(src[4 * x + 3]) << 24);
                d[x] = h.compression == kBiRgb
                           ? px
                           : (Expand(px, r) << 16) | (Expand(px, g) << 8) | Expand(px, b) |
                                 (Expand(px, a) << 24);
            }
            break;
        }
    }
    return true;
}

}  // namespace detail

std::optional<Bitmap> DecodeDib(std::span<const uint8_t> bytes)
{
    detail::DibHeader h;
    if (!detail::ParseDibHeader(bytes, h)) return std::nullopt;
    Bitmap out;
    if (!detail::DecodeDibBits(h, bytes.subspan(std::min(h.bitsOffset, bytes.size())), h.height,
                               out))
        return std::nullopt;
    return out;
}

std::optional<Bitmap> DecodeBmpFile(std::span<const uint8_t> bytes)
{
    if (!detail::Has(bytes, 0, 14) || bytes[0] != 'B' || bytes[1] != 'M') return std::nullopt;
    const uint32_t offBits = detail::U32(bytes, 10);
    auto dib = bytes.subspan(14);
    detail::DibHeader h;
    if (!detail::ParseDibHeader(dib, h)) return std::nullopt;
    size_t bitsAt = h.bitsOffset;
    if (offBits != 0) {  // some writers leave the offset 0; then the bits follow the table
        if (offBits < 14 + h.headerSize || offBits > bytes.size()) return std::nullopt;
        bitsAt = offBits - 14;
    }
    Bitmap out;
    if (!detail::DecodeDibBits(h, dib.subspan(std::min(bitsAt, dib.size())), h.height, out))
        return std::nullopt;
    return out;
}

std::optional<Bitmap> DecodeBmp(std::span<const uint8_t> bytes)
{
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return DecodeBmpFile(bytes);
    return DecodeDib(bytes);
}

std::vector<uint8_t> EncodeBmp(const Surface& src, int bitsPerPixel, std::span<const Colour> palette)
{
    using detail::Put16;
    using detail::Put32;
    if (src.Empty() || src.width > kMaxDibSide || src.height > kMaxDibSide) return {};
    if (bitsPerPixel != 24 && bitsPerPixel != 32 && bitsPerPixel != 8) return {};
    if (bitsPerPixel == 8 && (palette.empty() || palette.size() > 256)) return {};
    const size_t entries = bitsPerPixel == 8 ? palette.size() : 0;
    const size_t stride = detail::DibStride(src.width, bitsPerPixel);
    const size_t bitsOffset = 14 + 40 + entries * 4;
    const size_t total = bitsOffset + stride * size_t(src.height);
    std::vector<uint8_t> out;
    out.reserve(total);
    out.push_back('B'), out.push_back('M');
    Put32(out, uint32_t(total));
    Put32(out, 0);
    Put32(out, uint32_t(bitsOffset));
    Put32(out, 40);
    Put32(out, uint32_t(src.width));
    Put32(out, uint32_t(src.height));  // bottom-up
    Put16(out, 1);
    Put16(out, uint32_t(bitsPerPixel));
    Put32(out, 0);  // BI_RGB
    Put32(out, uint32_t(stride * size_t(src.height)));
    Put32(out, 2835), Put32(out, 2835);  // 72 dpi
    Put32(out, uint32_t(entries)), Put32(out, 0);
    for (Colour c : palette) {
        out.push_back(BlueOf(c)), out.push_back(GreenOf(c)), out.push_back(RedOf(c));
        out.push_back(0);
    }
    for (int y = src.height - 1; y >= 0; --y) {
        const uint32_t* s = src.Row(y);
        size_t start = out.size();
        for (int x = 0; x < src.width; ++x) {
            if (bitsPerPixel == 8) {
                size_t index = 0;
                for (size_t i = 0; i < palette.size(); ++i)
                    if (palette[i] == (s[x] & 0xFFFFFF)) {
                        index = i;
                        break;
                    }
                out.push_back(uint8_t(index));
                continue;
            }
            out.push_back(BlueOf(s[x])), out.push_back(GreenOf(s[x])), out.push_back(RedOf(s[x]));
            if (bitsPerPixel == 32) out.push_back(uint8_t(s[x] >> 24));
        }
        out.resize(start + stride, 0);
    }
    return out;
}

}  // namespace gfx
