// PNG files through libpng: screenshots out, test images and PNG icon images in.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gfx/Surface.h"

namespace gfx {

// How hard the encoder compresses: Small for files that are kept, Fast for frames written often
// and read once (the same pixels in a somewhat larger file).
enum class PngCompression { Small, Fast };

// Encode the colour bits of a surface as an 8-bit RGB PNG (or RGBA with withAlpha, taking alpha
// from the high byte). Empty on failure.
std::vector<uint8_t> EncodePng(const Surface& src, bool withAlpha = false,
                               PngCompression compression = PngCompression::Small);
// Write EncodePng's output to a file; false if encoding or writing fails.
bool SavePng(const std::string& path, const Surface& src, bool withAlpha = false,
             PngCompression compression = PngCompression::Small);

// Largest PNG DecodePng accepts, per side and in all (64 MiB of pixels).
constexpr int kMaxPngSide = 8192;
constexpr int64_t kMaxPngPixels = int64_t(4096) * 4096;
// Decode any PNG to 0xAARRGGBB pixels (alpha 0xFF where the image has none). nullopt for
// malformed data or an image larger than maxSide on a side or kMaxPngPixels in all, which is
// known from the header before anything is decoded or allocated.
std::optional<Bitmap> DecodePng(std::span<const uint8_t> bytes, int maxSide = kMaxPngSide);
bool IsPng(std::span<const uint8_t> bytes);

}  // namespace gfx
