#include "gfx/Icon.h"

#include "Raster.h"

namespace gfx {

std::optional<Icon> Icon::Create(int width, int height, std::vector<uint32_t> colour,
                                 std::vector<uint8_t> mask)
{
    if (width <= 0 || height <= 0 || width > kMaxIconSide || height > kMaxIconSide)
        return std::nullopt;
    const size_t n = size_t(width) * size_t(height);
    if (colour.size() != n || mask.size() != n) return std::nullopt;
    Icon icon;
    icon.width = width;
    icon.height = height;
    for (uint8_t& m : mask) m = m ? 1 : 0;
    for (uint32_t c : colour) icon.hasAlpha |= (c >> 24) != 0;
    icon.colour = std::move(colour);
    icon.mask = std::move(mask);
    return icon;
}

std::optional<Icon> Icon::FromSurfaces(const Surface& colour, const Surface& mask, int width,
                                       int height)
{
    if (width <= 0 || height <= 0 || width > kMaxIconSide || height > kMaxIconSide)
        return std::nullopt;
    if (colour.Empty() || mask.Empty() || colour.width < width || colour.height < height ||
        mask.width < width || mask.height < height)
        return std::nullopt;
    std::vector<uint32_t> c(size_t(width) * height);
    std::vector<uint8_t> m(c.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            c[size_t(y) * width + x] = colour.Row(y)[x];
            m[size_t(y) * width + x] = (mask.Row(y)[x] & 0xFFFFFF) != 0;
        }
    return Create(width, height, std::move(c), std::move(m));
}

bool DrawIcon(const Surface& dst, int x, int y, const Icon& icon, int cx, int cy, int flags,
              const Clip& clip)
{
    if (icon.width <= 0 || icon.height <= 0 || icon.width > kMaxIconSide ||
        icon.height > kMaxIconSide ||
        icon.colour.size() != size_t(icon.width) * icon.height ||
        icon.mask.size() != icon.colour.size())
        return false;
    if (cx < 0 || cy < 0 || cx > kMaxIconSide || cy > kMaxIconSide) return false;
    if (!(flags & kDiNormal)) return false;
    if (cx == 0) cx = icon.width;
    if (cy == 0) cy = icon.height;
    const bool doMask = flags & kDiMask, doImage = flags & kDiImage;
    const Rect area = Rect::FromXYWH(x, y, cx, cy);
    std::vector<int> xs;
    detail::ForEachClipped(dst, area, clip, [&](const Rect& a) {
        xs.resize(size_t(a.Width()));
        for (int px = a.left; px < a.right; ++px)
            xs[size_t(px - a.left)] = int(((2 * (int64_t(px) - x) + 1) * icon.width) / (2 * cx));
        for (int py = a.top; py < a.bottom; ++py) {
            const int sy = int(((2 * (int64_t(py) - y) + 1) * icon.height) / (2 * cy));
            uint32_t* row = dst.Row(py);
            for (int px = a.left; px < a.right; ++px) {
                const int sx = xs[size_t(px - a.left)];
                uint32_t d = row[px];
                const uint32_t c = icon.ColourAt(sx, sy);
                if (icon.hasAlpha && doImage) {
                    const uint32_t al = c >> 24;
                    uint32_t out = 0;
                    for (int sh = 0; sh <= 16; sh += 8) {
                        uint32_t sc = (c >> sh) & 0xFF, dc = (d >> sh) & 0xFF;
                        out |= ((sc * al + dc * (255 - al) + 127) / 255) << sh;
                    }
                    row[px] = out;
                    continue;
                }
                if (doMask && !icon.MaskAt(sx, sy)) d = 0;
                if (doImage) d = (d ^ c) & 0x00FFFFFF;
                row[px] = doImage ? d : d & 0x00FFFFFF;
            }
        }
    });
    return true;
}

}  // namespace gfx
