// dknob on every screen shape a device comes in: portrait, square and landscape, at 96 and 192
// dpi. Its windows take the places its layout gives for the taskbar's width, and the screen
// shows them (each screenshot is written next to the test's device as shape-PROFILE.png).
#include "dknob_device.h"

#include <set>

using namespace product;

namespace {

struct Shape {
    const char* profile;
    int width, height, scale;
};
void PrintTo(const Shape& s, std::ostream* out) { *out << s.profile; }

const Shape kShapes[] = {
    {"wm6", 240, 320, 1},           {"wm6-vga", 480, 640, 2},
    {"wm6-square", 240, 240, 1},    {"wm6-square-vga", 480, 480, 2},
    {"wm6-landscape", 320, 240, 1}, {"wm6-landscape-vga", 640, 480, 2},
};

class Shapes : public testing::TestWithParam<Shape> {
protected:
    DknobDevice d{GetParam().profile};
};

}  // namespace

TEST_P(Shapes, TheOverlayFillsTheTaskbarOfEveryScreen)
{
    const Shape& s = GetParam();
    d.storeSettings({0, 0, 400, 1, 2, 1});   // mode 2, task bar shown
    d.start();
    Rect taskbar = d.taskbarRect();
    ASSERT_EQ(taskbar, (Rect{0, 0, s.width, 26 * s.scale}));
    Overlay o = d.overlay();
    ASSERT_EQ(o.windows, 3u);
    // The desktop is in front: the reserve is 21 + 38 for mode 2 on 5.2, scaled.
    const int k = s.scale;
    EXPECT_EQ(o.button.rect, (Rect{s.width - 24 * k, 2 * k, s.width, 24 * k}));
    EXPECT_EQ(o.bar.rect, (Rect{27 * k, 2 * k, s.width - 58 * k - 59 * k + 27 * k, 24 * k}));
    EXPECT_TRUE(o.bar.visible);

    d.savePng(std::string("shape-") + s.profile);
    Screen screen = d.screenshot();
    ASSERT_EQ(screen.width, s.width);
    ASSERT_EQ(screen.height, s.height);
    // The button's face is painted, not left a flat colour.
    std::set<uint32_t> colours;
    for (int x = o.button.rect.left; x < o.button.rect.right; ++x)
        colours.insert(screen.at(x, o.button.rect.top + 6 * k));
    EXPECT_GT(colours.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Profiles, Shapes, testing::ValuesIn(kShapes), [](const auto& info) {
    std::string n = info.param.profile;
    for (char& c : n)
        if (c == '-') c = '_';
    return n;
});
