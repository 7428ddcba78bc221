// The task bar's buttons: how many fit, where they are, which are enabled, and what happens to
// them and to a press in progress when the bar changes size.
#include "bar_probe.h"

using namespace product;

namespace {

const int kNormal = 0, kPressed = 1, kDisabled = 3;

Record Task(int i, int s, int height, int state = kNormal)
{
    const int left = (18 * i + 1) * s, top = (height - 18 * s) / 2;
    return {left, top, left + 18 * s, top + 18 * s, state, 200 + i, 1};
}

struct LayoutCase {
    const char* profile;
    int width, height, programs, scale;
    int slots;
    Record overflow, menu;
};
const LayoutCase kLayouts[] = {
    // 9 programs: nine buttons; the overflow button lies unused under the menu button.
    {"wm6", 180, 22, 9, 1, 9, {162, 2, 171, 20, kDisabled, 300, 1}, {162, 2, 180, 20, 0, 301, 1}},
    // 12 programs: eight buttons and the overflow button right after them.
    {"wm6", 180, 22, 12, 1, 8, {144, 2, 153, 20, kNormal, 300, 1}, {162, 2, 180, 20, 0, 301, 1}},
    // Scale 2: every length doubles, the counts stay.
    {"wm6-vga", 360, 44, 9, 2, 9, {324, 4, 342, 40, kDisabled, 300, 1},
     {324, 4, 360, 40, 0, 301, 1}},
    {"wm6-vga", 360, 44, 12, 2, 8, {288, 4, 306, 40, kNormal, 300, 1},
     {324, 4, 360, 40, 0, 301, 1}},
    // Narrower than two slots, and than one: no task button, but both extra buttons.
    {"wm6", 20, 22, 2, 1, 0, {0, 2, 9, 20, kNormal, 300, 1}, {2, 2, 20, 20, 0, 301, 1}},
    {"wm6", 10, 22, 0, 1, 0, {0, 2, 9, 20, kDisabled, 300, 1}, {-8, 2, 10, 20, 0, 301, 1}},
};

TEST(TaskBarLayout, ButtonsForTheWidthAndTheNumberOfPrograms)
{
    for (const LayoutCase& c : kLayouts) {
        SCOPED_TRACE(testing::Message() << c.profile << ", " << c.width << " wide, "
                                        << c.programs << " programs");
        harness::TestDevice device(c.profile);
        if (c.programs) StartPrograms(device, c.programs);
        BarProbe bar(device, c.width, c.height);
        BarLayout l = bar.layout();
        ASSERT_EQ(l.slots, c.slots);
        ASSERT_EQ(l.records.size(), size_t(c.slots) + 2);
        for (int i = 0; i < c.slots; ++i)
            EXPECT_EQ(l.records[size_t(i)], Task(i, c.scale, c.height)) << i;
        EXPECT_EQ(l.overflow(), c.overflow);
        EXPECT_EQ(l.menu(), c.menu);
    }
}

TEST(TaskBarLayout, ButtonsWithoutAProgramAreDisabled)
{
    harness::TestDevice device;
    StartPrograms(device, 3);
    BarProbe bar(device, 180, 22);
    BarLayout l = bar.layout();
    ASSERT_EQ(l.slots, 9);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(l.records[size_t(i)].state, i < 3 ? kNormal : kDisabled);
}

TEST(TaskBarLayout, AnActiveProgramWithoutAButtonMovesToTheFirst)
{
    harness::TestDevice device;
    StartPrograms(device, 12);
    BarProbe bar(device, 180, 22);
    std::vector<std::u16string> order;
    for (int i = 0; i < 12; ++i) order.push_back(ProgramName(i));
    EXPECT_EQ(bar.layout().order, order);

    // One with a button: nothing moves.
    bar.activate(3);
    device.advance(1000ms);
    EXPECT_EQ(bar.layout().order, order);

    bar.activate(10);
    device.advance(1000ms);
    order.erase(order.begin() + 10);
    order.insert(order.begin(), ProgramName(10));
    EXPECT_EQ(bar.layout().order, order);
}

TEST(TaskBarLayout, GrowingKeepsTheButtonsAndThePressOnTheFirst)
{
    harness::TestDevice device;
    StartPrograms(device, 7);
    BarProbe bar(device, 120, 22);   // (120 - 9 - 1) / 18 - 1: five buttons and the overflow
    bar.activate(3);
    device.advance(1000ms);
    BarLayout before = bar.layout();
    ASSERT_EQ(before.slots, 5);

    device.down(bar.screenX(before.records[0]), bar.screenY(before.records[0]));
    device.settle();
    bar.resize(144);   // 144 / 18 - 1: room for all seven
    BarLayout after = bar.layout();
    ASSERT_EQ(after.slots, 7);
    EXPECT_EQ(after.records[0], Task(0, 1, 22, kPressed));
    for (int i = 1; i < 7; ++i) EXPECT_EQ(after.records[size_t(i)], Task(i, 1, 22)) << i;
    EXPECT_EQ(after.overflow().state, kDisabled);
    EXPECT_EQ(after.captured, 0);

    // The press goes on in the new block: lifting the stylus there is a tap on the button.
    device.up(bar.screenX(after.records[0]), bar.screenY(after.records[0]));
    device.settle();
    EXPECT_EQ(device.foregroundTitle(), ProgramName(0));
    EXPECT_EQ(bar.layout().records[0].state, kNormal);
}

TEST(TaskBarLayout, APressOnAButtonThatGoesAwayEndsWithoutACommand)
{
    harness::TestDevice device;
    StartPrograms(device, 7);
    BarProbe bar(device, 144, 22);
    const Record sixth = bar.layout().records.at(6);
    device.down(bar.screenX(sixth), bar.screenY(sixth));
    device.settle();
    bar.resize(120);
    BarLayout l = bar.layout();
    ASSERT_EQ(l.slots, 5);
    EXPECT_EQ(l.captured, -1);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(l.records[size_t(i)].state, kNormal) << i;

    // Neither the tap nor, later, the tap-and-hold of the lost button arrives.
    device.up(bar.screenX(sixth), bar.screenY(sixth));
    device.advance(1000ms);
    EXPECT_EQ(device.foregroundTitle(), ProgramName(0));
    EXPECT_EQ(device.findWindow(u"MNU"), 0u);
    EXPECT_EQ(device.windows().capture, 0u);
}

}  // namespace
