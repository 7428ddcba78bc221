// Where the three windows sit in the system taskbar, and the display scale and version tests
// everything else depends on.
#include "fake_platform.h"

#include "shell/AppState.h"
#include "shell/Layout.h"

#include <gtest/gtest.h>

namespace {

// Checks the window rectangles computed for a given taskbar size, scale, version and reserve, then
// the two start-up values that feed them: the display scale and the version number. Each table row
// goes through all three placement functions, and the results become Box values so that whole
// rectangles are compared and printed at once. The placement tests pass plain numbers; only the
// version test sets up the fake device.
struct Box {
    int x, y, width, height;
    bool operator==(const Box&) const = default;
};

Box Of(const Placement& p) { return {p.x, p.y, p.width, p.height}; }

// Lets a failed comparison print the rectangle's numbers instead of its raw bytes.
std::ostream& operator<<(std::ostream& out, const Box& b)
{
    return out << "(" << b.x << ", " << b.y << ", " << b.width << ", " << b.height << ")";
}

struct PlacementCase {
    int width, height, scale;
    UINT osVersion;
    // Goes to the bar alone and comes off its width: 240 - 58 - 72 = 110 at version 502, 240 - 56
    // - 72 = 112 at 421.
    int reserve;
    Box button, battery, bar;
};

const PlacementCase kPlacement[] = {
    // The worked examples.
    {240, 26, 1, 502, 72, {216, 2, 24, 22}, {0, 0, 240, 2}, {27, 2, 110, 22}},
    {240, 26, 1, 421, 72, {216, 1, 24, 24}, {212, 1, 4, 24}, {26, 0, 112, 26}},
    {480, 52, 2, 502, 145, {432, 4, 48, 44}, {0, 0, 480, 4}, {54, 4, 219, 44}},
    // Halving truncates toward zero, also below zero: (23 - 24) / 2 is 0, (20 - 24) / 2 is -2.
    {240, 23, 1, 500, 0, {216, 1, 24, 22}, {0, 0, 240, 2}, {27, 2, 182, 19}},
    {240, 23, 1, 421, 0, {216, 0, 24, 24}, {212, 0, 4, 24}, {26, 0, 184, 23}},
    {240, 20, 1, 501, 0, {216, -1, 24, 22}, {0, 0, 240, 2}, {27, 2, 182, 16}},
    {240, 20, 1, 421, 0, {216, -2, 24, 24}, {212, -2, 4, 24}, {26, 0, 184, 20}},
    // No reserve: the bar ends 2s(28 + v) pixels from the right.
    {320, 26, 1, 502, 0, {296, 2, 24, 22}, {0, 0, 320, 2}, {27, 2, 262, 22}},
    {480, 52, 2, 421, 0, {432, 2, 48, 48}, {424, 2, 8, 48}, {52, 0, 368, 52}},
};

TEST(Placement, FollowsTheTaskbarTheScaleAndTheVersion)
{
    for (const PlacementCase& c : kPlacement) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " scale " << c.scale
                                        << " version " << c.osVersion);
        EXPECT_EQ(Of(SmartButtonPlacement(c.width, c.height, c.scale, c.osVersion)), c.button);
        EXPECT_EQ(Of(BatteryStripPlacement(c.width, c.height, c.scale, c.osVersion)), c.battery);
        EXPECT_EQ(Of(TaskBarPlacement(c.width, c.height, c.scale, c.osVersion, c.reserve)),
                  c.bar);
    }
}

TEST(Placement, ATaskbarTooNarrowForTheBarLeavesItEmpty)
{
    // 100 - 58 - 72 would be -30, so the width must stop at 0.
    EXPECT_EQ(TaskBarPlacement(100, 26, 1, 502, 72).width, 0);
}

TEST(StartUp, DisplayScaleIsTwoOnlyAt192Dpi)
{
    // 193 and 384 give 1 as well, so the test is for equality, not a threshold or a ratio.
    const std::pair<int, int> cases[] = {{192, 2}, {96, 1}, {128, 1}, {131, 1}, {191, 1},
                                         {193, 1}, {384, 1}, {0, 1}};
    for (auto [dpi, scale] : cases) EXPECT_EQ(DisplayScaleForDpi(dpi), scale) << dpi << " dpi";
}

}  // namespace

namespace {

TEST(StartUp, VersionNumberIsMajorTimesHundredPlusMinor)
{
    struct Case { DWORD major, minor; UINT number; bool ce5, wm6; };
    // Rows on both sides of each limit pin it: kCe5 lies above 421 and at most at 500, kWm6 is
    // exactly 502.
    const Case cases[] = {{4, 21, 421, false, false}, {5, 0, 500, true, false},
                          {5, 1, 501, true, false}, {5, 2, 502, true, true},
                          {6, 0, 600, true, true}};
    for (const Case& c : cases) {
        fake::Reset();
        fake::Device().osMajor = c.major;
        fake::Device().osMinor = c.minor;
        UINT number = ReadOsVersionNumber();
        EXPECT_EQ(number, c.number);
        EXPECT_EQ(number >= kCe5, c.ce5) << number;
        EXPECT_EQ(number >= kWm6, c.wm6) << number;
    }
}

}  // namespace
