// BMP files and device-independent bitmaps (DIBs) as found in .bmp files and resources.
//
// Reads 1, 4, 8, 16, 24 and 32 bits per pixel; BI_RGB, BI_BITFIELDS, BI_ALPHABITFIELDS and the
// RLE8/RLE4 encodings; bottom-up and top-down; the 12-byte core header and the 40..124-byte info
// headers; colour tables sized by biClrUsed. Input is untrusted: anything malformed, truncated
// or larger than kMaxDibSide (or kMaxDibPixels in all, from the header) gives nullopt. The result is 32-bit 0x00RRGGBB, except that a
// 32-bit BI_RGB image keeps its fourth byte as stored and an alpha bit-field mask fills the high
// byte.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "gfx/Surface.h"

namespace gfx {

constexpr int kMaxDibSide = 16384;
constexpr int64_t kMaxDibPixels = int64_t(4096) * 4096;   // 64 MiB of pixels

// A .bmp file: BITMAPFILEHEADER ("BM") then a DIB.
std::optional<Bitmap> DecodeBmpFile(std::span<const uint8_t> bytes);
// A packed DIB: header, bit-field masks, colour table, then the bits (an RT_BITMAP resource or
// CF_DIB data).
std::optional<Bitmap> DecodeDib(std::span<const uint8_t> bytes);
// Either of the above, told apart by the "BM" signature.
std::optional<Bitmap> DecodeBmp(std::span<const uint8_t> bytes);

// A bottom-up BI_RGB .bmp file of 24 or 32 bits per pixel (32 keeps the high byte), or, with
// bitsPerPixel 8, an 8-bit file with the given palette (pixels are mapped to the exact palette
// entry, or the first one). Empty on failure.
std::vector<uint8_t> EncodeBmp(const Surface& src, int bitsPerPixel = 24,
                               std::span<const Colour> palette = {});

}  // namespace gfx
