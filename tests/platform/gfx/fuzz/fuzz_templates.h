// Valid images that the fuzzers patch, so that a short run reaches deep into the decoders: an
// input starting with 0xFF is read as (offset, byte) pairs applied to a template picked by its
// second byte; any other input is decoded as it is.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "gfx/Bmp.h"
#include "gfx/Ico.h"
#include "gfx/Png.h"

namespace gfxfuzz {

using Bytes = std::vector<uint8_t>;

inline Bytes Patched(const Bytes& base, std::span<const uint8_t> in)
{
    Bytes b = base;
    for (size_t i = 0; i + 2 < in.size() + 1 && !b.empty(); i += 3) {
        if (i + 2 >= in.size()) break;
        size_t off = (size_t(in[i]) << 8 | in[i + 1]) % b.size();
        b[off] = in[i + 2];
    }
    return b;
}

inline std::vector<Bytes> Templates()
{
    std::vector<Bytes> t;
    gfx::Bitmap pic(7, 5);
    for (int i = 0; i < 35; ++i) pic.Data()[i] = uint32_t(i * 0x0A0B0C) | (i % 2 ? 0x80000000 : 0);
    const gfx::Colour pal[] = {0x000000, 0x0A0B0C, 0x141618, 0xFFFFFF};
    t.push_back(gfx::EncodeBmp(pic.View(), 24));
    t.push_back(gfx::EncodeBmp(pic.View(), 32));
    t.push_back(gfx::EncodeBmp(pic.View(), 8, pal));
    std::vector<uint32_t> colour(16 * 16, 0x8000FF00);
    std::vector<uint8_t> mask(16 * 16, 0);
    gfx::Icon a = *gfx::Icon::Create(16, 16, colour, mask);
    for (auto& c : colour) c &= 0xFFFFFF;
    gfx::Icon b = *gfx::Icon::Create(16, 16, colour, mask);
    const gfx::Icon icons[] = {a, b};
    Bytes ico = gfx::EncodeIco(icons);
    t.push_back(ico);
    // The first image of the .ico as a bare RT_ICON DIB, and a PNG icon image.
    auto dir = gfx::ParseIconDir(ico);
    auto img = gfx::IconEntryBytes(ico, (*dir)[0]);
    t.emplace_back(img.begin(), img.end());
    t.push_back(gfx::EncodePng(pic.View(), true));
    return t;
}

// The bytes a fuzz input stands for.
inline Bytes Input(const uint8_t* data, size_t size)
{
    static const std::vector<Bytes> templates = Templates();
    std::span<const uint8_t> in(data, size);
    if (size >= 2 && data[0] == 0xFF)
        return Patched(templates[data[1] % templates.size()], in.subspan(2));
    return Bytes(in.begin(), in.end());
}

}  // namespace gfxfuzz
