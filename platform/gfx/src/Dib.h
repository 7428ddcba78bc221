// DIB parsing shared by the BMP and icon decoders (internal to gfx).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "gfx/Surface.h"

namespace gfx::detail {

struct DibHeader {
    uint32_t headerSize = 0;
    int width = 0;
    int height = 0;       // rows of the whole bits (an icon's is twice its image height)
    bool topDown = false;
    int bitCount = 0;
    uint32_t compression = 0;
    uint32_t masks[4] = {};  // red, green, blue, alpha for bit fields
    std::vector<Colour> palette;
    size_t bitsOffset = 0;   // where the bits follow the header, masks and colour table
    size_t imageSize = 0;    // biSizeImage, meaningful for RLE
};

constexpr uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3, kBiAlphaBitfields = 6;

// Parse the header, masks and colour table at the start of dib.
bool ParseDibHeader(std::span<const uint8_t> dib, DibHeader& h);
// Bytes in one uncompressed row of the given width and depth (DWORD-aligned).
size_t DibStride(int width, int bitCount);
// Decode `rows` rows of the image (the first rows in picture order, i.e. for a bottom-up icon
// the XOR image) from bits into a top-down 32-bit bitmap.
bool DecodeDibBits(const DibHeader& h, std::span<const uint8_t> bits, int rows, Bitmap& out);

}  // namespace gfx::detail
