// What the task bar paints: the highlights under the program icons, the overflow glyph, and the
// title of the window in front when no program is listed.
#include "bar_probe.h"

#include <set>

using namespace product;

namespace {

const uint32_t kWhite = 0xFFFFFF;

struct BarScreen {
    Screen screen;
    // A pixel of the probe's bar, in its client coordinates.
    uint32_t at(int x, int y) const { return screen.at(BarProbe::kX + x, BarProbe::kY + y); }
};

BarScreen Shot(harness::TestDevice& device)
{
    BarScreen s;
    s.screen = device.screen();
    return s;
}

// Presses a record, takes the screen, and lets go outside the bar, which sends no command.
BarScreen WhilePressed(BarProbe& bar, const Record& r)
{
    bar.device.down(bar.screenX(r), bar.screenY(r));
    bar.device.settle();
    BarScreen pressed = Shot(bar.device);
    bar.device.move(bar.screenX(r), 200);
    bar.device.up(bar.screenX(r), 200);
    bar.device.settle();
    return pressed;
}

// The left column of a button's 18 x 18 highlight, below its cut corner: the icon, one pixel in,
// leaves it uncovered.
std::vector<uint32_t> LeftEdge(const BarScreen& s, const Record& r)
{
    std::vector<uint32_t> column;
    for (int y = r.top + 1; y < r.top + 17; ++y) column.push_back(s.at(r.left, y));
    return column;
}

std::vector<uint32_t> Inverted(std::vector<uint32_t> pixels)
{
    for (uint32_t& p : pixels) p ^= 0xFFFFFF;
    return pixels;
}

TEST(TaskBarPaint, TheActiveProgramAndAPressedButtonAreHighlightedUnderTheirGlyphs)
{
    harness::TestDevice device;
    StartPrograms(device, 12);
    BarProbe bar(device, 180, 22);
    bar.activate(1);
    device.advance(1000ms);
    const BarLayout l = bar.layout();
    ASSERT_EQ(l.slots, 8);
    const BarScreen normal = Shot(device);

    // The active program's button stands on a white block with cut corners.
    const Record& active = l.records[1];
    EXPECT_EQ(LeftEdge(normal, active), std::vector<uint32_t>(16, kWhite));
    EXPECT_EQ(normal.at(active.left + 5, active.top), kWhite);
    EXPECT_NE(normal.at(active.left, active.top), kWhite);
    EXPECT_NE(LeftEdge(normal, l.records[0]), std::vector<uint32_t>(16, kWhite));

    // The enabled overflow button shows its triangle, 4 wide and 8 high.
    const Record& overflow = l.overflow();
    int row = 0;
    for (int width : {1, 2, 3, 4, 4, 3, 2, 1}) {
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(normal.at(overflow.left + 3 + x, overflow.top + 5 + row) == kWhite,
                      x < width) << "row " << row << ", x " << x;
        ++row;
    }

    // A pressed button inverts what lies under it; the glyph stays on top.
    for (const Record* pressed : {&l.records[0], &overflow, &l.menu()}) {
        SCOPED_TRACE(pressed->id);
        const BarScreen shot = WhilePressed(bar, *pressed);
        EXPECT_EQ(LeftEdge(shot, *pressed), Inverted(LeftEdge(normal, *pressed)));
    }
    EXPECT_EQ(WhilePressed(bar, overflow).at(overflow.left + 3, overflow.top + 5), kWhite);
    EXPECT_EQ(device.foregroundTitle(), ProgramName(1));   // no press made a command
}

TEST(TaskBarPaint, TheOverflowGlyphIsNotDrawnWhileAllProgramsHaveButtons)
{
    harness::TestDevice device;
    StartPrograms(device, 9);
    BarProbe bar(device, 180, 22);
    const BarLayout l = bar.layout();
    ASSERT_EQ(l.overflow().state, 3);
    // The triangle's tip would be here, where the menu glyph leaves the caption showing.
    EXPECT_NE(Shot(device).at(l.overflow().left + 3, l.overflow().top + 5), kWhite);
}

TEST(TaskBarPaint, WithoutProgramsTheTitleOfTheWindowInFrontIsShown)
{
    harness::TestDevice device;
    ASSERT_TRUE(device.control().setSysColor(2, 0x00E664C8).ok);   // red 200, green 100, blue 230
    BarProbe bar(device, 180, 22);
    ASSERT_TRUE(bar.layout().order.empty());
    const BarScreen desktop = Shot(device);

    // A window the list leaves out, titled "Pocket PC", and then one without a title.
    device.run(u"\\Tests\\dkwindows.exe", u"c:MS_SIPBUTTON:Pocket PC");
    device.advance(1000ms);
    const BarScreen titled = Shot(device);
    device.run(u"\\Tests\\dkwindows.exe", u"c::");
    device.advance(1000ms);
    ASSERT_TRUE(bar.layout().order.empty());
    const BarScreen untitled = Shot(device);

    // The text: each channel of the title colour raised by 55, at most 255, between x = 22 and
    // 20 pixels from the right edge.
    const uint32_t ink = 0xFF9BFF;
    std::set<int> columns;
    for (int y = 0; y < 22; ++y)
        for (int x = 0; x < 180; ++x)
            if (untitled.at(x, y) == ink) columns.insert(x);
    ASSERT_GT(columns.size(), 20u);
    EXPECT_GE(*columns.begin(), 22);
    EXPECT_LT(*columns.rbegin(), 160);

    // "Pocket PC" stands in for the missing title; another title reads differently.
    bool same = true, differs = false;
    for (int y = 0; y < 22; ++y) {
        for (int x = 0; x < 180; ++x) {
            same = same && untitled.at(x, y) == titled.at(x, y);
            differs = differs || untitled.at(x, y) != desktop.at(x, y);
        }
    }
    EXPECT_TRUE(same);
    EXPECT_TRUE(differs);
    // The program's icon at (4, 4): its knob's blue inner disc.
    EXPECT_EQ(untitled.at(4 + 5, 4 + 9), 0x0000FFu);
}

}  // namespace
