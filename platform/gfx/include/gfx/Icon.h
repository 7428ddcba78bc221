// Icons: a colour (XOR) image and a 1-bit AND mask, drawn with DrawIconEx semantics.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "gfx/Surface.h"

namespace gfx {

constexpr int kMaxIconSide = 1024;

// DrawIconEx flags.
constexpr int kDiMask = 0x0001;
constexpr int kDiImage = 0x0002;
constexpr int kDiNormal = 0x0003;

struct Icon {
    int width = 0, height = 0;
    // Top-down rows of width pixels. colour is 0xAARRGGBB; the alpha byte is only used when
    // hasAlpha. mask holds one AND bit per pixel, as 0 or 1 (1 = keep what is underneath).
    std::vector<uint32_t> colour;
    std::vector<uint8_t> mask;
    bool hasAlpha = false;  // some pixel has non-zero alpha: draw by alpha, not by the masks

    // Validates sizes (1..kMaxIconSide) and vector lengths; hasAlpha is worked out from colour.
    static std::optional<Icon> Create(int width, int height, std::vector<uint32_t> colour,
                                      std::vector<uint8_t> mask);
    // From GDI bitmaps: the colour image's pixels as they are, and a mask where a non-black
    // pixel is a 1 bit. Both must be at least width x height.
    static std::optional<Icon> FromSurfaces(const Surface& colour, const Surface& mask, int width,
                                            int height);
    uint32_t ColourAt(int x, int y) const { return colour[size_t(y) * width + x]; }
    bool MaskAt(int x, int y) const { return mask[size_t(y) * width + x] != 0; }
};

// DrawIconEx: draw the icon at (x, y) scaled (nearest neighbour) to cx x cy, or its own size
// where cx or cy is 0. Without alpha, kDiMask ANDs the destination with the mask (a 0 bit makes
// it black), kDiImage XORs the colour image onto it; kDiNormal does both, so a pixel with mask
// 1 and colour white inverts what is under it, mask 0 shows the colour, mask 1 with black is
// transparent. With alpha, kDiImage blends the colour by its (straight) alpha and the mask is
// not used, and kDiMask alone still ANDs. Fails for sizes < 0 or > kMaxIconSide, flags without
// either bit, or an invalid icon.
bool DrawIcon(const Surface& dst, int x, int y, const Icon& icon, int cx, int cy, int flags,
              const Clip& clip = Clip::All());

}  // namespace gfx
