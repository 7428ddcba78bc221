#include <gtest/gtest.h>

#include <cstdio>
#include <png.h>

#include "gfx/Ico.h"
#include "gfx/Png.h"

namespace {

using namespace gfx;

TEST(Png, RoundTripsColoursAndOptionallyAlpha)
{
    Bitmap b(7, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x) b.Set(x, y, (uint32_t(x * 30) << 16) | (y * 80) << 8 | 0x5A);
    b.Set(0, 0, 0x40ABCDEF);
    auto rgb = EncodePng(b.View());
    ASSERT_TRUE(IsPng(rgb));
    auto back = DecodePng(rgb);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->Width(), 7);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x)
            ASSERT_EQ(back->Get(x, y), 0xFF000000 | (b.Get(x, y) & 0xFFFFFF));
    auto withAlpha = DecodePng(EncodePng(b.View(), true));
    ASSERT_TRUE(withAlpha);
    EXPECT_EQ(withAlpha->Get(0, 0), 0x40ABCDEFu);
    // The fast encoding only compresses less: the pixels are the same.
    auto fast = DecodePng(EncodePng(b.View(), true, PngCompression::Fast));
    ASSERT_TRUE(fast);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x) ASSERT_EQ(fast->Get(x, y), b.Get(x, y));
}

TEST(Png, RejectsGarbageAndTruncation)
{
    Bitmap b(16, 16, 0x336699);
    auto bytes = EncodePng(b.View());
    EXPECT_FALSE(DecodePng(std::span(bytes).first(bytes.size() / 2)));
    bytes[20] ^= 0xFF;  // corrupt the header's CRC-protected fields
    EXPECT_FALSE(DecodePng(bytes));
    const uint8_t junk[] = {1, 2, 3};
    EXPECT_FALSE(DecodePng(junk));
    EXPECT_TRUE(EncodePng(Surface{}).empty());
}

TEST(Png, SavesAFile)
{
    Bitmap b(3, 2, 0xFF0000);
    std::string path = ::testing::TempDir() + "/gfx_png_test.png";
    ASSERT_TRUE(SavePng(path, b.View()));
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_TRUE(f);
    std::vector<uint8_t> bytes(4096);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
    std::remove(path.c_str());
    auto back = DecodePng(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Get(2, 1), 0xFFFF0000u);
    EXPECT_FALSE(SavePng("/nonexistent-dir/x.png", b.View()));
}

}  // namespace

namespace {

// An all-white PNG of width x height, written a row at a time: a few kilobytes for any size.
std::vector<uint8_t> BlankPng(uint32_t width, uint32_t height)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            auto* v = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
            v->insert(v->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Rows of one byte repeated compress as well without filters and at zlib's fastest level,
    // which spares the test most of the time it would spend making the file.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    std::vector<uint8_t> row(width, 0xFF);
    for (uint32_t y = 0; y < height; ++y) png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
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

}  // namespace

// A small file that describes a huge image is refused from its header: an 8192 x 8192 icon
// (65 KB of PNG, 256 MB of pixels) is never decoded, nor is a PNG past the pixel limit.
TEST(Png, HugeImagesAreRefusedFromTheHeaderBeforeAnyDecoding)
{
    const std::vector<uint8_t> bomb = BlankPng(8192, 8192);
    EXPECT_LT(bomb.size(), 512u * 1024);
    if (FILE* reset = std::fopen("/proc/self/clear_refs", "w")) {   // the peak starts from now
        std::fputs("5", reset);
        std::fclose(reset);
    }
    const long before = PeakRssKb();
    EXPECT_FALSE(DecodeIconImage(bomb));
    EXPECT_FALSE(DecodePng(bomb));   // past kMaxPngPixels
    EXPECT_FALSE(DecodePng(BlankPng(2048, 2048), 1024));
    EXPECT_LT(PeakRssKb() - before, 32 * 1024) << "the image was decoded";
    auto fine = DecodePng(BlankPng(2048, 2048));
    ASSERT_TRUE(fine);
    EXPECT_EQ(fine->Width(), 2048);
}
