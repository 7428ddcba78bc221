/*
 * Checks icons from raw directory bytes to drawn pixels. Hand-built DIBs go through the directory
 * parser, the entry's bytes go to the image decoder, and the resulting icon is drawn on a small
 * bitmap whose pixels are compared with computed values. Other tests build icons directly from
 * colour and mask arrays to pin down the mask, alpha, scaling and clipping rules, or cut and patch
 * valid bytes to see them refused. A directory must parse before its entries can be used to find
 * image bytes.
 */
#include <gtest/gtest.h>

#include <random>

#include "image_test_util.h"
#include "gfx/Ico.h"
#include "gfx/Icon.h"
#include "gfx/Region.h"

namespace {

using namespace gfx;
using namespace gfxtest;

// The result of Create is dereferenced unchecked, so pass only sizes that Create accepts.
Icon SolidIcon(int w, int h, uint32_t colour, uint8_t mask)
{
    return *Icon::Create(w, h, std::vector<uint32_t>(size_t(w) * h, colour),
                         std::vector<uint8_t>(size_t(w) * h, mask));
}

Bitmap Noise(int w, int h, unsigned seed)
{
    std::mt19937 rng(seed);
    Bitmap b(w, h);
    // The top byte stays clear because the expected values in the drawing test are 24-bit.
    for (int i = 0; i < w * h; ++i) b.Data()[i] = rng() & 0xFFFFFF;
    return b;
}

TEST(DrawIcon, MaskAndColourCombineAsAndThenXor)
{
    // mask, colour -> what DI_NORMAL leaves over destination d.
    struct Case {
        const char* name;
        uint8_t mask;
        uint32_t colour;
        std::function<uint32_t(uint32_t)> want;
    } cases[] = {
        {"opaque", 0, 0x123456, [](uint32_t) { return 0x123456u; }},
        {"transparent", 1, 0x000000, [](uint32_t d) { return d; }},
        {"inverting", 1, 0xFFFFFF, [](uint32_t d) { return ~d & 0xFFFFFF; }},
        {"xor tint", 1, 0x0000FF, [](uint32_t d) { return d ^ 0xFF; }},
    };
    for (const Case& c : cases) {
        // Declarators initialise left to right, so before copies b once the noise is in it and
        // before anything is drawn.
        Bitmap b = Noise(8, 8, 1), before = b;
        ASSERT_TRUE(DrawIcon(b.View(), 2, 2, SolidIcon(4, 4, c.colour, c.mask), 0, 0, kDiNormal));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                bool inside = x >= 2 && x < 6 && y >= 2 && y < 6;
                ASSERT_EQ(b.Get(x, y), inside ? c.want(before.Get(x, y)) : before.Get(x, y))
                    << c.name << " at " << x << "," << y;
            }
    }
}

TEST(DrawIcon, MaskOnlyAndImageOnlyDrawOneHalf)
{
    Bitmap b(2, 1, 0x00FF00);
    Icon icon = *Icon::Create(2, 1, {0x0000FF, 0x0000FF}, {0, 1});
    DrawIcon(b.View(), 0, 0, icon, 0, 0, kDiMask);
    EXPECT_EQ(b.Get(0, 0), 0u);
    EXPECT_EQ(b.Get(1, 0), 0x00FF00u);
    // This draws over what the mask pass left. Image-only XORs and ignores the mask: 0 ^ 0x0000FF
    // is blue, and 0x00FF00 ^ 0x0000FF is 0x00FFFF.
    DrawIcon(b.View(), 0, 0, icon, 0, 0, kDiImage);
    EXPECT_EQ(b.Get(0, 0), 0x0000FFu);
    EXPECT_EQ(b.Get(1, 0), 0x00FFFFu);
}

TEST(DrawIcon, AlphaIconsBlendAndIgnoreTheMask)
{
    Bitmap b(3, 1, 0x000000);
    Icon icon = *Icon::Create(3, 1, {0xFFFF0000, 0x80FFFFFF, 0x00FFFFFF}, {0, 0, 0});
    EXPECT_TRUE(icon.hasAlpha);
    DrawIcon(b.View(), 0, 0, icon, 0, 0, kDiNormal);
    EXPECT_EQ(b.Get(0, 0), 0xFF0000u);
    // The colour is not premultiplied: white at alpha 0x80 over black gives 255 * 128 / 255 = 0x80
    // in each channel.
    EXPECT_EQ(b.Get(1, 0), 0x808080u);
    EXPECT_EQ(b.Get(2, 0), 0u);  // alpha 0 leaves the destination even though the mask is 0
}

TEST(DrawIcon, ScalesToTheAskedSizeAndClips)
{
    Icon icon = *Icon::Create(2, 2, {0x1, 0x2, 0x3, 0x4}, {0, 0, 0, 0});
    Bitmap b(8, 8);
    // The clip is the surface without its top-left 2 x 2 block. Scaled to 4 x 4, each icon pixel
    // covers such a block, so the clip hides exactly the icon's first pixel.
    Region clip = Region(Rect{0, 0, 8, 8}) - Region(Rect{0, 0, 2, 2});
    ASSERT_TRUE(DrawIcon(b.View(), 0, 0, icon, 4, 4, kDiNormal, clip));
    EXPECT_EQ(b.Get(1, 1), 0u);  // clipped away
    EXPECT_EQ(b.Get(2, 0), 0x2u);
    EXPECT_EQ(b.Get(0, 3), 0x3u);
    EXPECT_EQ(b.Get(3, 3), 0x4u);
    EXPECT_EQ(b.Get(4, 4), 0u);
}

TEST(DrawIcon, RejectsAbsurdSizes)
{
    Bitmap b(4, 4);
    Icon icon = SolidIcon(2, 2, 0xFFFFFF, 0);
    EXPECT_FALSE(DrawIcon(b.View(), 0, 0, icon, -1, 2, kDiNormal));
    EXPECT_FALSE(DrawIcon(b.View(), 0, 0, icon, 2, 100000, kDiNormal));
    EXPECT_FALSE(DrawIcon(b.View(), 0, 0, icon, 2, 2, 0));
    EXPECT_FALSE(DrawIcon(b.View(), 0, 0, Icon{}, 2, 2, kDiNormal));
    // Both arrays have the right length, 2000 * 2 = 4000, so the refusal is due to the width
    // alone.
    EXPECT_FALSE(Icon::Create(2000, 2, std::vector<uint32_t>(4000), std::vector<uint8_t>(4000)));
    EXPECT_FALSE(Icon::Create(-2, -2, {}, {}));
    EXPECT_FALSE(Icon::Create(2, 2, std::vector<uint32_t>(3), std::vector<uint8_t>(4)));
    // An extreme position is not an error. INT_MAX - 1 + 1024 does not fit in an int, yet the call
    // must succeed with nothing visible.
    EXPECT_TRUE(DrawIcon(b.View(), INT_MAX - 1, INT_MIN, icon, 1024, 1024, kDiNormal));
}

// A 4-bit 16x16 image: colour index 12 (blue) inside a transparent 2-pixel border, and a
// 32-bit 32x32 image with alpha.
IcoImage FourBitImage()
{
    DibSpec s;
    s.width = s.height = 16;
    s.bitCount = 4;
    s.heightFactor = 2;
    s.palette = std::vector<uint32_t>(16, 0);
    s.palette[12] = 0x0000FF;
    auto border = [](int x, int y) { return x < 2 || y < 2 || x >= 14 || y >= 14; };
    // Border pixels use palette entry 0, black, and have their AND bit set, the pair that leaves
    // the destination unchanged.
    s.pixel = [=](int x, int y) { return border(x, y) ? 0u : 12u; };
    s.andBit = [=](int x, int y) { return border(x, y) ? 1 : 0; };
    return {16, 16, 16, 4, MakeDib(s)};
}

IcoImage AlphaImage()
{
    DibSpec s;
    s.width = s.height = 32;
    s.bitCount = 32;
    s.heightFactor = 2;
    // Alpha grows with x up to 31 * 8 = 248, and green with y up to 0xF800, so neither spills out
    // of its byte and each position has its own value.
    s.pixel = [](int x, int y) { return (uint32_t(x * 8) << 24) | uint32_t(y * 0x0800); };
    s.andBit = [](int, int) { return 0; };
    return {32, 32, 0, 32, MakeDib(s)};
}

TEST(Ico, ReadsAFileWithTwoSizes)
{
    Bytes file = MakeIconDirectory({FourBitImage(), AlphaImage()}, false);
    auto dir = ParseIconDir(file);
    ASSERT_TRUE(dir);
    ASSERT_EQ(dir->size(), 2u);
    EXPECT_EQ((*dir)[0].width, 16);
    EXPECT_EQ((*dir)[1].bitCount, 32);

    auto small = DecodeIconImage(IconEntryBytes(file, (*dir)[0]));
    ASSERT_TRUE(small);
    EXPECT_EQ(small->width, 16);
    EXPECT_EQ(small->height, 16);
    EXPECT_FALSE(small->hasAlpha);
    EXPECT_TRUE(small->MaskAt(0, 0));
    EXPECT_FALSE(small->MaskAt(5, 6));
    EXPECT_EQ(small->ColourAt(5, 6), 0x0000FFu);

    auto big = DecodeIconImage(IconEntryBytes(file, (*dir)[1]));
    ASSERT_TRUE(big);
    EXPECT_TRUE(big->hasAlpha);
    // Alpha is 3 * 8 = 24 and green is 5 * 0x0800 = 0x2800. Swapped axes or rows left bottom-up
    // would give other numbers.
    EXPECT_EQ(big->ColourAt(3, 5), (24u << 24) | 0x2800u);

    // Drawn over white: the border stays white, the inside is blue.
    Bitmap b(16, 16, 0xFFFFFF);
    DrawIcon(b.View(), 0, 0, *small, 0, 0, kDiNormal);
    EXPECT_EQ(b.Get(1, 1), 0xFFFFFFu);
    EXPECT_EQ(b.Get(8, 8), 0x0000FFu);
}

TEST(Ico, GroupEntriesCarryResourceIds)
{
    Bytes group = MakeIconDirectory({FourBitImage(), AlphaImage()}, true);
    auto entries = ParseIconGroup(group);
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 2u);
    EXPECT_EQ((*entries)[0].id, 1);
    EXPECT_EQ((*entries)[1].id, 2);
    EXPECT_EQ((*entries)[1].width, 32);
    EXPECT_EQ((*entries)[0].bytesInRes, FourBitImage().bytes.size());
    // Two group entries take 6 + 2 * 14 = 34 bytes, while a file directory with two entries needs
    // 6 + 2 * 16 = 38.
    EXPECT_FALSE(ParseIconDir(group));  // 14-byte entries do not make a file
}

TEST(Ico, EncodedFilesDecodeToTheSameIcons)
{
    Icon a = SolidIcon(16, 16, 0x00FF00, 0);
    // Pixel 5 becomes an inverting one, mask 1 under white, so an encoder that blackened masked
    // pixels would fail the comparison.
    a.mask[5] = 1;
    a.colour[5] = 0xFFFFFF;
    Icon b = *DecodeIconImage(AlphaImage().bytes);
    const Icon icons[] = {a, b};
    Bytes file = EncodeIco(icons);
    auto dir = ParseIconDir(file);
    ASSERT_TRUE(dir);
    ASSERT_EQ(dir->size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        auto back = DecodeIconImage(IconEntryBytes(file, (*dir)[i]));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->colour, icons[i].colour);
        EXPECT_EQ(back->mask, icons[i].mask);
        EXPECT_EQ(back->hasAlpha, icons[i].hasAlpha);
    }
}

TEST(Ico, ChoosesTheImageLoadImageWould)
{
    auto entry = [](int size, int bits) {
        IconGroupEntry e;
        e.width = e.height = size;
        e.bitCount = bits;
        e.planes = 1;
        return e;
    };
    // The expected picks are indices into this array. Size decides before depth, and 24 lies 8
    // away from both 16 and 32, where the larger wins.
    const IconGroupEntry group[] = {entry(16, 4), entry(32, 4), entry(32, 8), entry(48, 32),
                                    entry(16, 8)};
    struct Case {
        int want, bpp, pick;
    } cases[] = {
        {32, 16, 2},  // exact size, the deepest colour the screen shows
        {32, 4, 1},   // exact size, limited by a 4-bit screen
        {24, 16, 2},  // nothing exact: the nearest larger, scaled down
        {40, 32, 3},
        {64, 32, 3},  // nothing larger: the nearest smaller
        {16, 32, 4},
        {16, 1, 0},   // every depth exceeds the screen: the shallowest
        {0, 16, 2},   // 0 means the default 32
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseIconEntry(group, c.want, c.want, c.bpp), c.pick)
            << "want " << c.want << " at " << c.bpp << " bpp";
    EXPECT_EQ(ChooseIconEntry(std::span<const IconGroupEntry>{}, 32, 32, 16), -1);
    // Only the colour count is given, so the depth has to come from it: 16 colours take 4 bits.
    IconGroupEntry old;
    old.width = old.height = 32;
    old.colorCount = 16;
    EXPECT_EQ(IconEntryDepth(old), 4);
}

TEST(Ico, MalformedDataFailsCleanly)
{
    Bytes file = MakeIconDirectory({FourBitImage(), AlphaImage()}, false);
    // The header and two entries take 38 bytes, so each prefix tried here cuts the directory
    // itself.
    for (size_t n = 0; n < 6 + 32; ++n) EXPECT_FALSE(ParseIconDir(std::span(file).first(n)));
    Bytes truncated(file.begin(), file.end() - 1);
    EXPECT_FALSE(ParseIconDir(truncated));  // the last image runs past the end
    Bytes image = FourBitImage().bytes;
    // The image is 40 + 64 + 128 + 64 = 296 bytes. The longest prefix tried, 294, lacks only the
    // last 2 bytes of the AND mask and must still fail.
    for (size_t n = 0; n < image.size(); n += 7)
        EXPECT_FALSE(DecodeIconImage(std::span(image).first(n))) << n;
    Bytes huge = image;
    // Bytes 4 to 7 hold the width, low byte first.
    huge[4] = 0, huge[5] = 0x10;  // 4096 pixels wide
    EXPECT_FALSE(DecodeIconImage(huge));
    Bytes badType = file;
    // Bytes 2 and 3 hold the type, which is 1 for icons.
    badType[2] = 3;
    EXPECT_FALSE(ParseIconDir(badType));
}

}  // namespace
