#include "gfx/Png.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace gfx {

std::vector<uint8_t> EncodePng(const Surface& src, bool withAlpha, PngCompression compression)
{
    if (src.Empty()) return {};
    const int channels = withAlpha ? 4 : 3;
    std::vector<uint8_t> rgb(size_t(src.width) * size_t(src.height) * channels);
    for (int y = 0; y < src.height; ++y) {
        const uint32_t* s = src.Row(y);
        uint8_t* d = rgb.data() + size_t(y) * src.width * channels;
        for (int x = 0; x < src.width; ++x, d += channels) {
            d[0] = RedOf(s[x]), d[1] = GreenOf(s[x]), d[2] = BlueOf(s[x]);
            if (withAlpha) d[3] = uint8_t(s[x] >> 24);
        }
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = uint32_t(src.width);
    image.height = uint32_t(src.height);
    image.format = withAlpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    if (compression == PngCompression::Fast) image.flags |= PNG_IMAGE_FLAG_FAST;
    // One pass into a buffer of the largest size the image can take: asked for the size first,
    // libpng would compress the whole image twice.
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return {};
    }
    out.resize(size);
    return out;
}

bool SavePng(const std::string& path, const Surface& src, bool withAlpha, PngCompression compression)
{
    std::vector<uint8_t> bytes = EncodePng(src, withAlpha, compression);
    if (bytes.empty()) return false;
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f.get()) == bytes.size();
    return std::fclose(f.release()) == 0 && ok;
}

bool IsPng(std::span<const uint8_t> bytes)
{
    static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return bytes.size() >= 8 && std::memcmp(bytes.data(), sig, 8) == 0;
}

std::optional<Bitmap> DecodePng(std::span<const uint8_t> bytes, int maxSide)
{
    if (!IsPng(bytes)) return std::nullopt;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return std::nullopt;
    maxSide = std::min(maxSide, kMaxPngSide);
    if (image.width == 0 || image.height == 0 || image.width > uint32_t(maxSide) ||
        image.height > uint32_t(maxSide) ||
        int64_t(image.width) * int64_t(image.height) > kMaxPngPixels) {
        png_image_free(&image);
        return std::nullopt;
    }
    // BGRA bytes are exactly 0xAARRGGBB little-endian words.
    image.format = PNG_FORMAT_BGRA;
    auto bmp = Bitmap::Create(int(image.width), int(image.height));
    if (!bmp) {
        png_image_free(&image);
        return std::nullopt;
    }
    static_assert(sizeof(uint32_t) == 4);
    if (!png_image_finish_read(&image, nullptr, bmp->Data(), int32_t(image.width * 4), nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return bmp;
}

}  // namespace gfx
