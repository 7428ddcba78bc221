// Where a point of the emulator window falls on the device's screen, as the screen turns and
// while the window is on its way to a new size.
#include "geometry.h"

#include <gtest/gtest.h>

namespace {

using window::Point;
using window::Size;

struct MapCase {
    const char* what;
    Size screen, window;
    Point in, want;
};

const MapCase kMap[] = {
    // Portrait QVGA at twice its size: every device pixel a 2x2 block.
    {"portrait, a block's first pixel", {240, 320}, {480, 640}, {200, 300}, {100, 150}},
    {"portrait, a block's last pixel", {240, 320}, {480, 640}, {201, 301}, {100, 150}},
    {"portrait, the far corner", {240, 320}, {480, 640}, {479, 639}, {239, 319}},
    // Turned to landscape: the window is landscape too, and x reaches past the portrait width.
    {"landscape, beyond the portrait's right edge", {320, 240}, {640, 480}, {600, 10}, {300, 5}},
    {"landscape, the far corner", {320, 240}, {640, 480}, {639, 479}, {319, 239}},
    {"landscape VGA at its own size", {640, 480}, {640, 480}, {639, 0}, {639, 0}},
    {"square VGA", {480, 480}, {480, 480}, {17, 463}, {17, 463}},
    // The screen has turned and the window still has its old shape: the picture is stretched
    // over it, and a point maps where it shows.
    {"turned, window not yet resized", {320, 240}, {480, 640}, {240, 320}, {160, 120}},
    {"turned, window not yet resized, corner", {320, 240}, {480, 640}, {479, 639}, {319, 239}},
    // A drag that leaves the window holds to the screen's edge.
    {"left of and above the window", {320, 240}, {640, 480}, {-5, -1}, {0, 0}},
    {"right of and below the window", {320, 240}, {640, 480}, {10000, 10000}, {319, 239}},
    {"a window with no area yet", {240, 320}, {0, 0}, {10, 10}, {0, 0}},
};

TEST(WindowGeometry, APointOfTheWindowMapsOntoTheScreenAsItIsTurnedNow)
{
    for (const MapCase& c : kMap) {
        SCOPED_TRACE(c.what);
        Point got = window::ScreenPoint(c.in, c.window, c.screen);
        EXPECT_EQ(got.x, c.want.x);
        EXPECT_EQ(got.y, c.want.y);
    }
}

// QVGA doubles and VGA stays as it is, in either orientation, so a turn keeps the scale and
// the window is the turned screen's shape.
TEST(WindowGeometry, ATurnKeepsTheScaleAndSwapsTheWindowsSides)
{
    const struct {
        Size screen;
        int scale;
    } kScales[] = {{{240, 320}, 2}, {{320, 240}, 2}, {{240, 240}, 2},
                   {{480, 640}, 1}, {{640, 480}, 1}, {{480, 480}, 1}};
    for (const auto& c : kScales) {
        SCOPED_TRACE(std::to_string(c.screen.width) + "x" + std::to_string(c.screen.height));
        EXPECT_EQ(window::DefaultScale(c.screen), c.scale);
        Size turned{c.screen.height, c.screen.width};
        EXPECT_EQ(window::DefaultScale(turned), c.scale);
        Size w = window::WindowSize(turned, c.scale);
        EXPECT_EQ(w.width, c.screen.height * c.scale);
        EXPECT_EQ(w.height, c.screen.width * c.scale);
    }
}

}  // namespace
