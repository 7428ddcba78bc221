#include <gtest/gtest.h>

#include <cstdio>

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
