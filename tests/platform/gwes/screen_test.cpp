// The server's screen: what composites where, 16-bit colour, power, and the framebuffer file
// clients map.
#include "display.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace gwes;

namespace {

struct TempDir {
    std::string path;
    TempDir()
    {
        char pattern[] = "/tmp/gdi-screen-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
};

// The framebuffer file as a client sees it.
std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::vector<uint8_t> out;
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return out;
    struct stat st;
    fstat(fd, &st);
    out.resize(size_t(st.st_size));
    if (read(fd, out.data(), out.size()) != ssize_t(out.size())) out.clear();
    close(fd);
    return out;
}

uint32_t Pixel32(const std::vector<uint8_t>& fb, int width, int x, int y)
{
    size_t i = (size_t(y) * width + x) * 4;
    return uint32_t(fb[i]) | uint32_t(fb[i + 1]) << 8 | uint32_t(fb[i + 2]) << 16 |
           uint32_t(fb[i + 3]) << 24;
}

}  // namespace

TEST(Screen, CompositeCopiesOnlyInsideTheClip)
{
    TempDir dir;
    std::string path = dir.path + "/framebuffer";
    Screen s;
    std::string error;
    ASSERT_TRUE(s.open(40, 30, 32, path, error)) << error;
    gfx::Bitmap src(10, 10, 0xAB123456);   // the high byte is not colour
    // A clip of two rectangles, one of them partly outside the source.
    gfx::Region clip = gfx::Region(gfx::Rect{5, 5, 8, 8}) | gfx::Region(gfx::Rect{12, 12, 30, 30});
    s.composite(src.View(), {5, 5}, clip);
    std::vector<uint8_t> fb = ReadFile(path);
    ASSERT_EQ(fb.size(), 40u * 30 * 4);
    EXPECT_EQ(Pixel32(fb, 40, 5, 5), 0x123456u);
    EXPECT_EQ(Pixel32(fb, 40, 7, 7), 0x123456u);
    EXPECT_EQ(Pixel32(fb, 40, 8, 8), 0u);      // between the clip's rectangles
    EXPECT_EQ(Pixel32(fb, 40, 14, 14), 0x123456u);
    EXPECT_EQ(Pixel32(fb, 40, 15, 15), 0u);    // past the source
    EXPECT_EQ(s.image().Get(14, 14), 0x123456u);
}

TEST(Screen, SixteenBitScreenShowsWhatRgb565Can)
{
    TempDir dir;
    std::string path = dir.path + "/framebuffer";
    Screen s;
    std::string error;
    ASSERT_TRUE(s.open(8, 4, 16, path, error)) << error;
    gfx::Bitmap src(8, 4, gfx::Rgb(0x12, 0x34, 0x56));
    s.composite(src.View(), {0, 0}, gfx::Rect{0, 0, 8, 4});
    std::vector<uint8_t> fb = ReadFile(path);
    ASSERT_EQ(fb.size(), 8u * 4 * 2);
    uint16_t v = uint16_t(fb[0] | fb[1] << 8);
    EXPECT_EQ(v, gfx::To565(gfx::Rgb(0x12, 0x34, 0x56)));
    // The screen's image and screenshots hold the colour as shown.
    EXPECT_EQ(s.image().Get(3, 2), gfx::From565(v));
    EXPECT_EQ(s.shown().Get(3, 2), gfx::From565(v));
}

TEST(Screen, OffIsBlackAndOnShowsTheImageAgain)
{
    TempDir dir;
    std::string path = dir.path + "/framebuffer";
    Screen s;
    std::string error;
    ASSERT_TRUE(s.open(4, 4, 32, path, error));
    s.fill(gfx::Rect{0, 0, 4, 4}, 0x00FF00);
    s.setPower(false);
    // Drawing while off changes the image, not what shows.
    s.fill(gfx::Rect{0, 0, 2, 2}, 0xFF0000);
    EXPECT_EQ(Pixel32(ReadFile(path), 4, 0, 0), 0u);
    EXPECT_EQ(Pixel32(ReadFile(path), 4, 3, 3), 0u);
    EXPECT_EQ(s.shown().Get(3, 3), 0u);
    s.setPower(true);
    EXPECT_EQ(Pixel32(ReadFile(path), 4, 0, 0), 0xFF0000u);
    EXPECT_EQ(Pixel32(ReadFile(path), 4, 3, 3), 0x00FF00u);
}

TEST(Screen, ReopenMakesANewFileAndRefusesBadSizes)
{
    TempDir dir;
    std::string path = dir.path + "/framebuffer";
    Screen s;
    std::string error;
    ASSERT_TRUE(s.open(4, 4, 32, path, error));
    s.fill(gfx::Rect{0, 0, 4, 4}, 0x123456);
    // A client's mapping of the old file stays whole when the screen makes a new one.
    int fd = open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    auto* old = static_cast<const uint32_t*>(mmap(nullptr, 64, PROT_READ, MAP_SHARED, fd, 0));
    ASSERT_NE(old, MAP_FAILED);
    struct stat first;
    ASSERT_EQ(fstat(fd, &first), 0);
    EXPECT_EQ(first.st_mode & 0777, 0600u);
    ASSERT_TRUE(s.open(6, 2, 32, path, error));
    struct stat second;
    ASSERT_EQ(stat(path.c_str(), &second), 0);
    EXPECT_NE(first.st_ino, second.st_ino);
    EXPECT_EQ(second.st_size, 6 * 2 * 4);
    EXPECT_EQ(old[15], 0x123456u);
    munmap(const_cast<uint32_t*>(old), 64);
    close(fd);
    EXPECT_FALSE(s.open(0, 10, 32, path, error));
    EXPECT_FALSE(s.open(100000, 100000, 32, path, error));
    // Without a file the screen still composites.
    EXPECT_FALSE(s.open(4, 4, 32, dir.path + "/missing/framebuffer", error));
    EXPECT_FALSE(error.empty());
    s.fill(gfx::Rect{0, 0, 4, 4}, 0x123456);
    EXPECT_EQ(s.shown().Get(1, 1), 0x123456u);
}
