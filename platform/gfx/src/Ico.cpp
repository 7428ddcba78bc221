#include "gfx/Ico.h"

#include <climits>

#include "Bytes.h"
#include "Dib.h"
#include "gfx/Png.h"

namespace gfx {

using detail::Has;
using detail::U16;
using detail::U32;

namespace {

constexpr size_t kMaxIconEntries = 1024;

template <class Entry, size_t kEntrySize>
std::optional<std::vector<Entry>> ParseDirectory(std::span<const uint8_t> b)
{
    if (!Has(b, 0, 6) || U16(b, 0) != 0) return std::nullopt;
    const uint16_t type = U16(b, 2), count = U16(b, 4);
    if ((type != 1 && type != 2) || count == 0 || count > kMaxIconEntries) return std::nullopt;
    if (!Has(b, 6, size_t(count) * kEntrySize)) return std::nullopt;
    std::vector<Entry> out(count);
    for (size_t i = 0; i < count; ++i) {
        const size_t p = 6 + i * kEntrySize;
        Entry& e = out[i];
        e.width = b[p] ? b[p] : 256;
        e.height = b[p + 1] ? b[p + 1] : 256;
        e.colorCount = b[p + 2];
        e.planes = U16(b, p + 4);
        e.bitCount = U16(b, p + 6);
        e.bytesInRes = U32(b, p + 8);
        if constexpr (kEntrySize == 16)
            e.offset = U32(b, p + 12);
        else
            e.id = U16(b, p + 12);
    }
    return out;
}

}  // namespace

std::optional<std::vector<IconDirEntry>> ParseIconDir(std::span<const uint8_t> file)
{
    auto entries = ParseDirectory<IconDirEntry, 16>(file);
    if (!entries) return std::nullopt;
    for (const IconDirEntry& e : *entries)
        if (e.bytesInRes == 0 || !Has(file, e.offset, e.bytesInRes)) return std::nullopt;
    return entries;
}

std::span<const uint8_t> IconEntryBytes(std::span<const uint8_t> file, const IconDirEntry& e)
{
    if (!Has(file, e.offset, e.bytesInRes)) return {};
    return file.subspan(e.offset, e.bytesInRes);
}

std::optional<std::vector<IconGroupEntry>> ParseIconGroup(std::span<const uint8_t> bytes)
{
    return ParseDirectory<IconGroupEntry, 14>(bytes);
}

std::optional<Icon> DecodeIconImage(std::span<const uint8_t> bytes)
{
    if (IsPng(bytes)) {
        auto png = DecodePng(bytes, kMaxIconSide);   // an icon's size is refused from the header
        if (!png || png->Width() > kMaxIconSide || png->Height() > kMaxIconSide)
            return std::nullopt;
        std::vector<uint32_t> colour(png->Data(), png->Data() + size_t(png->Width()) * png->Height());
        std::vector<uint8_t> mask(colour.size());
        for (size_t i = 0; i < colour.size(); ++i) mask[i] = (colour[i] >> 24) == 0;
        return Icon::Create(png->Width(), png->Height(), std::move(colour), std::move(mask));
    }
    detail::DibHeader h;
    if (!detail::ParseDibHeader(bytes, h)) return std::nullopt;
    if (h.compression != detail::kBiRgb && h.compression != detail::kBiBitfields)
        return std::nullopt;
    const int w = h.width, ih = h.height / 2;
    if (ih <= 0 || w > kMaxIconSide || ih > kMaxIconSide) return std::nullopt;
    auto bits = bytes.subspan(std::min(h.bitsOffset, bytes.size()));
    Bitmap xorImage;
    if (!detail::DecodeDibBits(h, bits, ih, xorImage)) return std::nullopt;
    const size_t xorBytes = detail::DibStride(w, h.bitCount) * size_t(ih);
    const size_t maskStride = detail::DibStride(w, 1);
    if (!Has(bits, xorBytes, maskStride * size_t(ih))) return std::nullopt;
    std::vector<uint32_t> colour(size_t(w) * ih);
    std::vector<uint8_t> mask(colour.size());
    for (int y = 0; y < ih; ++y) {
        const int mem = h.topDown ? y : ih - 1 - y;
        const uint8_t* m = bits.data() + xorBytes + size_t(mem) * maskStride;
        for (int x = 0; x < w; ++x) {
            colour[size_t(y) * w + x] = xorImage.Get(x, y);
            mask[size_t(y) * w + x] = (m[x / 8] >> (7 - x % 8)) & 1;
        }
    }
    // Only a 32-bit image carries alpha; others have no fourth byte to speak of.
    if (h.bitCount != 32)
        for (uint32_t& c : colour) c &= 0x00FFFFFF;
    return Icon::Create(w, ih, std::move(colour), std::move(mask));
}

int IconEntryDepth(const IconImageInfo& e)
{
    if (e.bitCount > 0) return int(std::min<int64_t>(int64_t(e.bitCount) * std::max(1, e.planes), 32));
    if (e.colorCount == 2) return 1;
    if (e.colorCount > 0 && e.colorCount <= 16) return 4;
    return 8;
}

namespace {

int Choose(std::span<const IconImageInfo* const> entries, int wantW, int wantH, int screenBpp)
{
    if (wantW <= 0) wantW = 32;
    if (wantH <= 0) wantH = 32;
    int best = -1;
    // Lower is better: size class (0 exact, 1 larger, 2 smaller), size distance, depth rank.
    int64_t bestKey[3] = {INT64_MAX, INT64_MAX, INT64_MAX};
    for (size_t i = 0; i < entries.size(); ++i) {
        const IconImageInfo& e = *entries[i];
        const int64_t dw = int64_t(e.width) - wantW, dh = int64_t(e.height) - wantH;
        int64_t key[3];
        key[0] = (dw == 0 && dh == 0) ? 0 : (dw >= 0 && dh >= 0) ? 1 : 2;
        key[1] = (dw < 0 ? -dw : dw) + (dh < 0 ? -dh : dh);
        const int depth = IconEntryDepth(e);
        key[2] = depth <= screenBpp ? 64 - depth : 64 + depth;
        if (std::lexicographical_compare(key, key + 3, bestKey, bestKey + 3)) {
            std::copy(key, key + 3, bestKey);
            best = int(i);
        }
    }
    return best;
}

template <class E>
int ChooseAny(std::span<const E> entries, int wantW, int wantH, int screenBpp)
{
    std::vector<const IconImageInfo*> infos;
    for (const E& e : entries) infos.push_back(&e);
    return Choose(infos, wantW, wantH, screenBpp);
}

}  // namespace

int ChooseIconEntry(std::span<const IconGroupEntry> entries, int wantW, int wantH, int screenBpp)
{
    return ChooseAny(entries, wantW, wantH, screenBpp);
}

int ChooseIconEntry(std::span<const IconDirEntry> entries, int wantW, int wantH, int screenBpp)
{
    return ChooseAny(entries, wantW, wantH, screenBpp);
}

std::vector<uint8_t> EncodeIco(std::span<const Icon> icons)
{
    using detail::Put16;
    using detail::Put32;
    if (icons.empty() || icons.size() > kMaxIconEntries) return {};
    std::vector<std::vector<uint8_t>> images;
    for (const Icon& icon : icons) {
        if (icon.width <= 0 || icon.height <= 0 || icon.width > 256 || icon.height > 256 ||
            icon.colour.size() != size_t(icon.width) * icon.height ||
            icon.mask.size() != icon.colour.size())
            return {};
        std::vector<uint8_t> img;
        const int w = icon.width, h = icon.height;
        const size_t maskStride = detail::DibStride(w, 1);
        Put32(img, 40), Put32(img, uint32_t(w)), Put32(img, uint32_t(h * 2));
        Put16(img, 1), Put16(img, 32), Put32(img, 0);
        Put32(img, uint32_t(size_t(w) * h * 4 + maskStride * h));
        Put32(img, 0), Put32(img, 0), Put32(img, 0), Put32(img, 0);
        for (int y = h - 1; y >= 0; --y)
            for (int x = 0; x < w; ++x) {
                uint32_t c = icon.ColourAt(x, y);
                if (!icon.hasAlpha) c &= 0x00FFFFFF;
                Put32(img, c);
            }
        for (int y = h - 1; y >= 0; --y) {
            std::vector<uint8_t> row(maskStride, 0);
            for (int x = 0; x < w; ++x)
                if (icon.MaskAt(x, y)) row[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
            img.insert(img.end(), row.begin(), row.end());
        }
        images.push_back(std::move(img));
    }
    std::vector<uint8_t> out;
    Put16(out, 0), Put16(out, 1), Put16(out, uint32_t(icons.size()));
    uint32_t offset = uint32_t(6 + 16 * icons.size());
    for (size_t i = 0; i < icons.size(); ++i) {
        out.push_back(uint8_t(icons[i].width & 0xFF));  // 256 is written as 0
        out.push_back(uint8_t(icons[i].height & 0xFF));
        out.push_back(0), out.push_back(0);
        Put16(out, 1), Put16(out, 32);
        Put32(out, uint32_t(images[i].size()));
        Put32(out, offset);
        offset += uint32_t(images[i].size());
    }
    for (const auto& img : images) out.insert(out.end(), img.begin(), img.end());
    return out;
}

}  // namespace gfx
