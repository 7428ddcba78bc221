#include <gtest/gtest.h>

#include <climits>
#include <cstdio>

#include "image_test_util.h"
#include "gfx/Bmp.h"

namespace {

using namespace gfx;
using namespace gfxtest;

const std::vector<uint32_t> kPalette16 = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

std::vector<uint32_t> Palette(size_t n)
{
    std::vector<uint32_t> p(n);
    for (size_t i = 0; i < n; ++i) p[i] = i < 16 ? kPalette16[i] : uint32_t(i * 0x010203);
    return p;
}

struct DibCase {
    const char* name;
    int bitCount;
    bool topDown;
    uint32_t compression;
    std::vector<uint32_t> masks;
    size_t paletteSize;
    std::function<uint32_t(int, int)> raw;      // stored value at (x, y)
    std::function<uint32_t(int, int)> colour;   // decoded 0x00RRGGBB at (x, y)
};

uint32_t Index(int x, int y, uint32_t n) { return uint32_t(x + 3 * y) % n; }

std::vector<DibCase> Cases()
{
    auto pal = [](size_t n) {
        return [n](int x, int y) { return Palette(n)[Index(x, y, uint32_t(n))]; };
    };
    auto idx = [](uint32_t n) { return [n](int x, int y) { return Index(x, y, n); }; };
    // 5-bit and 6-bit channel values and their 8-bit expansion (high bits repeated).
    auto c5 = [](int x, int y) { return uint32_t(x * 7 + y * 3) & 31; };
    auto e5 = [](uint32_t v) { return (v << 3) | (v >> 2); };
    auto e6 = [](uint32_t v) { return (v << 2) | (v >> 4); };
    return {
        {"1bpp", 1, false, 0, {}, 2, idx(2), pal(2)},
        {"4bpp", 4, false, 0, {}, 16, idx(16), pal(16)},
        {"4bpp top-down", 4, true, 0, {}, 16, idx(16), pal(16)},
        {"8bpp with 7 colours used", 8, false, 0, {}, 7, idx(7), pal(7)},
        {"8bpp full table", 8, false, 0, {}, 256, idx(256), pal(256)},
        {"16bpp 555", 16, false, 0, {}, 0,
         [=](int x, int y) { return (c5(x, y) << 10) | (c5(y, x) << 5) | c5(x + 1, y); },
         [=](int x, int y) {
             return (e5(c5(x, y)) << 16) | (e5(c5(y, x)) << 8) | e5(c5(x + 1, y));
         }},
        {"16bpp 565 bit fields", 16, true, 3, {0xF800, 0x07E0, 0x001F}, 0,
         [=](int x, int y) { return (c5(x, y) << 11) | ((c5(y, x) * 2 + 1) << 5) | c5(x, 1); },
         [=](int x, int y) {
             return (e5(c5(x, y)) << 16) | (e6(c5(y, x) * 2 + 1) << 8) | e5(c5(x, 1));
         }},
        {"24bpp", 24, false, 0, {}, 0,
         [](int x, int y) { return uint32_t(0x102030 * (x + 1) + 0x0B0700 * y) & 0xFFFFFF; },
         [](int x, int y) { return uint32_t(0x102030 * (x + 1) + 0x0B0700 * y) & 0xFFFFFF; }},
        {"32bpp keeps the fourth byte", 32, true, 0, {}, 0,
         [](int x, int y) { return 0x7F000000u | uint32_t(x * 0x111111 + y); },
         [](int x, int y) { return 0x7F000000u | uint32_t(x * 0x111111 + y); }},
        {"32bpp bit fields in BGR order", 32, false, 3, {0x000000FF, 0x0000FF00, 0x00FF0000}, 0,
         [](int x, int y) { return uint32_t(0x030201 * (x + 1) + y); },
         [](int x, int y) {
             uint32_t v = uint32_t(0x030201 * (x + 1) + y);
             return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
         }},
    };
}

TEST(Bmp, DecodesEachDepthAsADibAndAsAFile)
{
    for (const DibCase& c : Cases()) {
        DibSpec s;
        s.bitCount = c.bitCount;
        s.topDown = c.topDown;
        s.compression = c.compression;
        s.masks = c.masks;
        s.palette = Palette(c.paletteSize);
        s.pixel = c.raw;
        Bytes dib = MakeDib(s);
        Bytes file = MakeBmpFile(dib, 4 * (c.masks.size() + c.paletteSize));
        for (const Bytes* bytes : {&dib, &file}) {
            auto bmp = DecodeBmp(*bytes);
            ASSERT_TRUE(bmp) << c.name;
            ASSERT_EQ(bmp->Width(), 5);
            ASSERT_EQ(bmp->Height(), 3);
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 5; ++x)
                    EXPECT_EQ(bmp->Get(x, y), c.colour(x, y)) << c.name << " at " << x << "," << y;
        }
    }
}

TEST(Bmp, ReadsTheCoreHeaderWithThreeByteColourEntries)
{
    Bytes b;
    Put32(b, 12), Put16(b, 3), Put16(b, 2), Put16(b, 1), Put16(b, 1);
    for (uint32_t c : {0x112233u, 0xAABBCCu}) b.push_back(uint8_t(c)), b.push_back(uint8_t(c >> 8)), b.push_back(uint8_t(c >> 16));
    Put32(b, 0x40);  // bottom row: pixel 1 set (first byte, high bit first)
    Put32(b, 0xA0);  // top row: pixels 0 and 2 set
    auto bmp = DecodeDib(b);
    ASSERT_TRUE(bmp);
    EXPECT_EQ(bmp->Get(0, 0), 0xAABBCCu);
    EXPECT_EQ(bmp->Get(1, 0), 0x112233u);
    EXPECT_EQ(bmp->Get(1, 1), 0xAABBCCu);
}

TEST(Bmp, ReadsRunLengthEncodedEightBitData)
{
    DibSpec s;
    s.bitCount = 8;
    s.palette = Palette(4);
    s.pixel = [](int, int) { return 0u; };
    Bytes b = MakeDib(s);
    b.resize(40 + 16);
    b[16] = 1;  // BI_RLE8
    // Bottom row: runs 2,2,2 then 1 then 3; middle row: run of five 1s; top row: the literal
    // 1,2,3,0,1 (padded to an even length); end of bitmap.
    for (uint8_t v : {3, 2, 1, 1, 1, 3, 0, 0, 5, 1, 0, 0, 0, 5, 1, 2, 3, 0, 1, 0, 0, 1})
        b.push_back(v);
    auto bmp = DecodeDib(b);
    ASSERT_TRUE(bmp);
    const int want[3][5] = {{1, 2, 3, 0, 1}, {1, 1, 1, 1, 1}, {2, 2, 2, 1, 3}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(bmp->Get(x, y), Palette(4)[want[y][x]]) << x << y;
}

TEST(Bmp, WritesFilesItReadsBack)
{
    Bitmap b(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) b.Set(x, y, 0x40000000u | uint32_t(x * 0x2211 + y * 0x330000));
    for (int bpp : {24, 32}) {
        auto back = DecodeBmpFile(EncodeBmp(b.View(), bpp));
        ASSERT_TRUE(back);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(back->Get(x, y), bpp == 32 ? b.Get(x, y) : b.Get(x, y) & 0xFFFFFF);
    }
    const Colour pal[] = {0x000000, 0xFF0000, 0x00FF00};
    Bitmap p(3, 2, 0xFF0000);
    p.Set(2, 1, 0x00FF00);
    auto back8 = DecodeBmpFile(EncodeBmp(p.View(), 8, pal));
    ASSERT_TRUE(back8);
    EXPECT_EQ(back8->Get(0, 0), 0xFF0000u);
    EXPECT_EQ(back8->Get(2, 1), 0x00FF00u);
    EXPECT_TRUE(EncodeBmp(p.View(), 16).empty());
}

TEST(Bmp, MalformedInputFailsCleanly)
{
    DibSpec s;
    s.palette = Palette(16);
    s.bitCount = 4;
    s.pixel = [](int x, int y) { return Index(x, y, 16); };
    const Bytes good = MakeBmpFile(MakeDib(s), 64);
    ASSERT_TRUE(DecodeBmpFile(good));
    for (size_t n = 0; n < good.size(); ++n)
        EXPECT_FALSE(DecodeBmpFile(std::span(good).first(n))) << "prefix " << n;

    auto patched = [&](size_t off, uint32_t v) {
        Bytes b = good;
        for (int i = 0; i < 4; ++i) b[off + i] = uint8_t(v >> (8 * i));
        return b;
    };
    EXPECT_FALSE(DecodeBmpFile(patched(10, 100000)));          // bits beyond the file
    EXPECT_FALSE(DecodeBmpFile(patched(14 + 4, 100000)));      // absurd width
    EXPECT_FALSE(DecodeBmpFile(patched(14 + 4, 0)));           // no width
    EXPECT_FALSE(DecodeBmpFile(patched(14 + 8, uint32_t(INT_MIN))));
    EXPECT_FALSE(DecodeBmpFile(patched(14 + 4, 4000)));        // wider than the data
    EXPECT_FALSE(DecodeBmpFile(patched(14 + 8, 4000)));        // more rows than the data
    EXPECT_FALSE(DecodeBmpFile(patched(14 + 16, 4)));          // BI_JPEG
    EXPECT_FALSE(DecodeBmpFile(patched(14, 41000)));           // header larger than the file
    Bytes depth = good;
    depth[14 + 14] = 2;  // 2 bits per pixel does not exist
    EXPECT_FALSE(DecodeBmpFile(depth));
    EXPECT_FALSE(DecodeBmp({}));
}

// A run-length DIB of width x height that is all colour 0: a header, two colours, the end of
// the bitmap and then 32 KB of slack, so that the stream is long enough for a run-length
// image of up to 32 million pixels (a reader takes no more than 1,024 pixels for each byte).
Bytes RleBomb(int width, int height)
{
    Bytes b;
    for (uint32_t v : {40u, uint32_t(width), uint32_t(height)}) Put32(b, v);
    Put16(b, 1);
    Put16(b, 8);
    for (uint32_t v : {1u /* BI_RLE8 */, 0u, 0u, 0u, 2u, 0u}) Put32(b, v);
    Put32(b, 0);
    Put32(b, 0x00FFFFFF);
    for (uint8_t v : {0, 1}) b.push_back(v);   // end of bitmap
    b.resize(b.size() + 32 * 1024, 0);
    return b;
}

long PeakRssKb()
{
    FILE* f = std::fopen("/proc/self/status", "r");
    char line[256];
    long kb = -1;
    while (f && std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmHWM: %ld", &kb) == 1) break;
    if (f) std::fclose(f);
    return kb;
}

// A DIB whose header describes more than 16 million pixels (kMaxDibPixels) is refused from the
// header, before any decoding: 32 KB of run-length data stand for 64 MB of pixels here.
TEST(Bmp, HugeImagesAreRefusedFromTheHeaderBeforeAnyDecoding)
{
    struct Case {
        int width, height;
    };
    const Case refused[] = {{4097, 4096}, {4096, 4097}, {16384, 1025}, {16385, 1}, {1, 16385}};
    if (FILE* reset = std::fopen("/proc/self/clear_refs", "w")) {   // the peak starts from now
        std::fputs("5", reset);
        std::fclose(reset);
    }
    const long before = PeakRssKb();
    for (const Case& c : refused) {
        EXPECT_FALSE(DecodeDib(RleBomb(c.width, c.height))) << c.width << " x " << c.height;
        EXPECT_FALSE(DecodeBmpFile(MakeBmpFile(RleBomb(c.width, c.height), 40 + 8)))
            << c.width << " x " << c.height;
    }
    EXPECT_LT(PeakRssKb() - before, 16 * 1024) << "a refused image was decoded";

    // At the limit the same data decodes, all of colour 0.
    for (const Case& c : {Case{16384, 1}, Case{4096, 4096}}) {
        auto fine = DecodeDib(RleBomb(c.width, c.height));
        ASSERT_TRUE(fine) << c.width << " x " << c.height;
        EXPECT_EQ(fine->Width(), c.width);
        EXPECT_EQ(fine->Height(), c.height);
        EXPECT_EQ(fine->Get(c.width - 1, c.height - 1), 0u);
    }
}

}  // namespace
