// What a user sees of the device's own programs, read back from screenshots on the QVGA and VGA
// profiles: windows that come back to the front repaint with their children, each program's own
// soft keys, the input panel's keyboard, the help viewer's text runs.
//
// Each screenshot is also written next to the test's device as NAME.png; with
// PPC_KEEP_TEST_DEVICES set the folder stays for a look.
#include "scenario.h"

#include <fstream>

using namespace harness;
using namespace peers;

namespace {

struct Shot : Screen {
    // How many pixels of the rectangle have that colour.
    int count(int left, int top, int right, int bottom, uint32_t colour) const
    {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) n += at(x, y) == colour;
        return n;
    }
};

// The screen, also kept beside the test's device as NAME.png to be looked at.
Shot Screenshot(TestDevice& d, const std::string& name)
{
    proto::Screenshot::Reply png;
    if (d.control().call(proto::Screenshot{proto::kScreenshotPng}, png) && !png.error) {
        std::ofstream out(d.dir() + "/../" + name + ".png", std::ios::binary);
        out.write(reinterpret_cast<const char*>(png.data.data()), std::streamsize(png.data.size()));
    }
    return Shot{d.screen()};
}

constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0;

struct Profile {
    const char* name;
    int scale;
};
void PrintTo(const Profile& p, std::ostream* out) { *out << p.name; }

class Look : public ::testing::TestWithParam<Profile> {
protected:
    int s = GetParam().scale;
    TestDevice device{GetParam().name};
    std::string shot(const char* what) { return std::string(what) + "-" + GetParam().name; }
    // The shell's X at the right end of its taskbar.
    void tapClose() { device.tap(240 * s - 12 * s, 13 * s); }
};

}  // namespace

// Memo is filled by its edit control: when Notes, in front of it, goes behind, Memo's whole
// client area is the white edit control again, not the black of a window never repainted.
TEST_P(Look, WindowFilledByAChildRepaintsWhenUncovered)
{
    device.run(u"\\Windows\\memo.exe", u"Hello");
    device.advance(1500ms);
    device.run(u"\\Windows\\notes.exe");
    device.advance(1500ms);
    tapClose();
    device.advance(1500ms);
    ASSERT_EQ(device.foregroundTitle(), u"Memo");
    Shot screen = Screenshot(device, shot("memo-uncovered"));
    int top = 26 * s, bottom = (320 - 26) * s;
    int width = 240 * s;
    // The edit control's white, but for its text and scroll bar.
    int area = (bottom - top) * width;
    EXPECT_GT(screen.count(0, top, width, bottom, kWhite), area * 8 / 10);
    EXPECT_LT(screen.count(0, top, width, bottom, kBlack), area / 20);
}

INSTANTIATE_TEST_SUITE_P(Profiles, Look, ::testing::Values(Profile{"wm6", 1}, Profile{"wm6-vga", 2}),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (char& c : n) if (c == '-') c = '_';
                             return n;
                         });

namespace {

bool Bluish(uint32_t c)
{
    int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
    return b > r + 40 && b > g + 20;
}

// Rows of the screen's bottom 26 × scale pixels, as the soft key bar would have them.
struct BottomBar {
    int blue = 0, white = 0, all = 0;
};
BottomBar Bottom(const Shot& screen, int s)
{
    BottomBar b;
    for (int y = screen.height - 26 * s; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x) {
            uint32_t c = screen.at(x, y);
            b.blue += Bluish(c);
            b.white += c == kWhite;
            ++b.all;
        }
    return b;
}

}  // namespace

// The Today screen's "Calendar | Contacts" soft keys are its own menu bar: blue with white
// text while it is in front, gone under a program that has none, back with the Today screen.
TEST_P(Look, SoftKeysBelongToTheProgramInFront)
{
    device.advance(500ms);
    control::WindowList list = device.windows();
    const control::WindowInfo* bar = list.find(u"menu_worker");
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->record.owner, list.desktop);
    EXPECT_TRUE(bar->record.visible);
    BottomBar today = Bottom(Screenshot(device, shot("today-softkeys")), s);
    EXPECT_GT(today.blue, today.all * 7 / 10);
    EXPECT_GT(today.white, 20 * s * s);   // the keys' white text

    device.run(u"\\Windows\\memo.exe");
    device.advance(1500ms);
    ASSERT_EQ(device.foregroundTitle(), u"Memo");
    EXPECT_FALSE(device.windows().find(u"menu_worker")->record.visible);
    BottomBar memo = Bottom(Screenshot(device, shot("memo-no-softkeys")), s);
    EXPECT_EQ(memo.blue, 0);
    EXPECT_EQ(memo.white, memo.all);   // the Today screen's page shows under Memo's window

    tapClose();
    device.advance(1500ms);
    ASSERT_EQ(device.foregroundTitle(), u"Desktop");
    EXPECT_TRUE(device.windows().find(u"menu_worker")->record.visible);
    BottomBar back = Bottom(Screenshot(device, shot("today-softkeys-again")), s);
    EXPECT_EQ(back.blue, today.blue);
    EXPECT_EQ(back.white, today.white);
}

// The input panel is the Pocket PC's keyboard, five rows down to the space bar and the arrows:
// Memo's text typed on it has its spaces, capitals from CAP and a word moved by the arrows.
TEST_P(Look, TheInputPanelHasTheKeyboardsBottomRow)
{
    device.run(u"\\Windows\\memo.exe");
    device.advance(1500ms);
    // Memo has no menu bar of its own: the panel comes up by the platform's call, as a
    // program's input button would raise it.
    uint32_t edit = device.findWindow(u"EDIT");
    ASSERT_NE(edit, 0u);
    device.run(u"\\Tests\\peerprobe.exe", u"sip");
    device.advance(500ms);
    uint32_t panel = device.findWindow(u"SipWndClass");
    ASSERT_NE(panel, 0u);
    proto::WindowRecord p = device.window(panel);
    ASSERT_TRUE(p.visible);
    int w = p.window.right - p.window.left, rowHeight = (p.window.bottom - p.window.top) / 5;
    // A key by its row and its left edge and width in quarters of a key (56 to a row).
    auto tapKey = [&](int row, int quarters, int width) {
        device.tap(p.window.left + w * (2 * quarters + width) / 112,
                   p.window.top + row * rowHeight + rowHeight / 2);
        device.advance(100ms);
    };
    tapKey(2, 0, 10);    // CAP
    tapKey(1, 8 + 4 * 4, 4);   // T
    tapKey(2, 0, 10);    // CAP off
    tapKey(1, 8 + 4 * 5, 4);   // y
    tapKey(4, 16, 24);   // the space bar
    tapKey(1, 8 + 4 * 2, 4);   // e
    tapKey(4, 48, 4);    // the left arrow: before the "e"
    tapKey(2, 10 + 4 * 0, 4);  // a
    Screenshot(device, shot("input-panel"));
    EXPECT_EQ(device.window(edit).text, u"Ty ae");
}

// A bold word and the full stop after it are one word to the help viewer: no line starts with
// the stop. The page repeats "<b>smart</b>." after words of many lengths, so that some of them
// end lines at any screen width.
TEST_P(Look, HelpKeepsAWordOfSeveralRunsTogether)
{
    uint32_t pid = device.run(u"\\Windows\\peghelp.exe", u"file:runs.htm");
    device.advance(1000ms);
    uint32_t viewer = WindowOf(device, pid, u"PegHelp");
    ASSERT_NE(viewer, 0u);
    proto::Rect c = device.window(viewer).client;
    Shot screen = Screenshot(device, shot("help-runs"));
    auto ink = [&](int x, int y) { return screen.at(x, y) != kWhite; };
    const int left = c.left, right = std::min<int>(c.right, c.left + 80 * s);
    int lines = 0;
    for (int y = c.top; y < c.bottom;) {
        bool any = false;
        for (int x = left; x < right && !any; ++x) any = ink(x, y);
        if (!any) { ++y; continue; }
        int top = y;
        while (y < c.bottom) {
            bool row = false;
            for (int x = left; x < right && !row; ++x) row = ink(x, y);
            if (!row) break;
            ++y;
        }
        // The line's first glyph: from its first inked column to the next blank one.
        int first = -1;
        for (int x = left; x < right && first < 0; ++x)
            for (int yy = top; yy < y; ++yy)
                if (ink(x, yy)) { first = x; break; }
        int glyphTop = y, glyphBottom = top;
        for (int x = first; x >= 0 && x < right; ++x) {
            bool col = false;
            for (int yy = top; yy < y; ++yy)
                if (ink(x, yy)) {
                    col = true;
                    glyphTop = std::min(glyphTop, yy);
                    glyphBottom = std::max(glyphBottom, yy + 1);
                }
            if (!col) break;
        }
        SCOPED_TRACE(testing::Message() << "line at y " << top);
        EXPECT_GT(glyphBottom - glyphTop, 3 * s);   // a letter, not a lone "."
        ++lines;
    }
    EXPECT_GT(lines, 8);
}
