// Hand-made DIB and icon bytes for the codec tests: written field by field from the file
// format, independent of the library's own writers.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace gfxtest {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& b, uint32_t v) { b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8)); }
inline void Put32(Bytes& b, uint32_t v) { Put16(b, v & 0xFFFF), Put16(b, v >> 16); }

struct DibSpec {
    int width = 5, height = 3;
    int bitCount = 8;
    bool topDown = false;
    uint32_t compression = 0;       // BI_RGB or BI_BITFIELDS (3)
    std::vector<uint32_t> masks;    // with BI_BITFIELDS
    std::vector<uint32_t> palette;  // 0x00RRGGBB, written as RGBQUADs; biClrUsed = its size
    bool writeClrUsed = true;
    int heightFactor = 1;           // 2 for icon images (XOR + AND)
    // Raw pixel value (palette index, or the 16/24/32-bit value) at picture (x, y).
    std::function<uint32_t(int x, int y)> pixel;
    // For icons: the AND bit at (x, y).
    std::function<int(int x, int y)> andBit;
};

inline size_t Stride(int width, int bpp) { return ((size_t(width) * bpp + 31) / 32) * 4; }

// A packed DIB: BITMAPINFOHEADER, masks, colour table, bits (and for icons the AND mask).
inline Bytes MakeDib(const DibSpec& s)
{
    Bytes b;
    Put32(b, 40);
    Put32(b, uint32_t(s.width));
    int h = s.height * s.heightFactor;
    Put32(b, uint32_t(s.topDown ? -h : h));
    Put16(b, 1);
    Put16(b, uint32_t(s.bitCount));
    Put32(b, s.compression);
    Put32(b, 0);
    Put32(b, 0), Put32(b, 0);
    Put32(b, s.writeClrUsed ? uint32_t(s.palette.size()) : 0);
    Put32(b, 0);
    for (uint32_t m : s.masks) Put32(b, m);
    for (uint32_t c : s.palette) {
        b.push_back(uint8_t(c)), b.push_back(uint8_t(c >> 8)), b.push_back(uint8_t(c >> 16));
        b.push_back(0);
    }
    const size_t stride = Stride(s.width, s.bitCount);
    for (int i = 0; i < s.height; ++i) {
        int y = s.topDown ? i : s.height - 1 - i;
        Bytes row(stride, 0);
        for (int x = 0; x < s.width; ++x) {
            uint32_t v = s.pixel(x, y);
            switch (s.bitCount) {
            case 1: case 4: case 8: {
                int perByte = 8 / s.bitCount;
                int shift = 8 - s.bitCount * (x % perByte + 1);
                row[size_t(x / perByte)] |= uint8_t(v << shift);
                break;
            }
            default:
                for (int k = 0; k < s.bitCount / 8; ++k)
                    row[size_t(x * (s.bitCount / 8) + k)] = uint8_t(v >> (8 * k));
            }
        }
        b.insert(b.end(), row.begin(), row.end());
    }
    if (s.heightFactor == 2) {
        const size_t ms = Stride(s.width, 1);
        for (int i = 0; i < s.height; ++i) {
            int y = s.topDown ? i : s.height - 1 - i;
            Bytes row(ms, 0);
            for (int x = 0; x < s.width; ++x)
                if (s.andBit && s.andBit(x, y)) row[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
            b.insert(b.end(), row.begin(), row.end());
        }
    }
    return b;
}

// A .bmp file around a packed DIB whose bits start after `tableBytes` of masks and palette.
inline Bytes MakeBmpFile(const Bytes& dib, size_t tableBytes)
{
    Bytes b{'B', 'M'};
    Put32(b, uint32_t(14 + dib.size()));
    Put32(b, 0);
    Put32(b, uint32_t(14 + 40 + tableBytes));
    b.insert(b.end(), dib.begin(), dib.end());
    return b;
}

struct IcoImage {
    int width, height, colorCount, bitCount;
    Bytes bytes;
};

// An .ico file (16-byte entries with offsets) or an RT_GROUP_ICON (14-byte entries with ids
// 1, 2, ...).
inline Bytes MakeIconDirectory(const std::vector<IcoImage>& images, bool group)
{
    Bytes b;
    Put16(b, 0), Put16(b, 1), Put16(b, uint32_t(images.size()));
    uint32_t offset = uint32_t(6 + 16 * images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        const IcoImage& im = images[i];
        b.push_back(uint8_t(im.width)), b.push_back(uint8_t(im.height));
        b.push_back(uint8_t(im.colorCount)), b.push_back(0);
        Put16(b, 1), Put16(b, uint32_t(im.bitCount));
        Put32(b, uint32_t(im.bytes.size()));
        if (group) {
            Put16(b, uint32_t(i + 1));
        } else {
            Put32(b, offset);
            offset += uint32_t(im.bytes.size());
        }
    }
    if (!group)
        for (const IcoImage& im : images) b.insert(b.end(), im.bytes.begin(), im.bytes.end());
    return b;
}

}  // namespace gfxtest
