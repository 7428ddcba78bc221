// Painting on a running device, checked on screenshots: gradients, icons that invert, clipping
// between the windows of different processes, exposure and update regions, the screen's power.
#include "harness.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace harness;

namespace {

const std::u16string kPainter = u"\\Tests\\painter.exe";
constexpr uint8_t kVkOff = 0xDF;
constexpr uint32_t kRepaint = 0x0400 + 1, kHide = 0x0400 + 2, kInvalidatePart = 0x0400 + 3,
                   kMove = 0x0400 + 4, kQueryUpdate = 0x0400 + 5, kMoveNoRedraw = 0x0400 + 6;

using Shot = Screen;

Shot Screenshot(TestDevice& d) { return d.screen(); }

// Starts the painter in a mode and lets it paint.
uint32_t Paint(TestDevice& d, const std::u16string& args)
{
    uint32_t pid = d.run(kPainter, args);
    d.advance(200ms);
    return pid;
}

uint32_t Window(TestDevice& d, const std::u16string& title)
{
    uint32_t hwnd = d.findWindow(u"PainterWindow", &title);
    if (!hwnd) hwnd = d.findWindow(u"PainterFront", &title);
    if (!hwnd) throw Failure("no painter window");
    return hwnd;
}

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kYellow = 0xFFFF00,
                   kMagenta = 0xFF00FF, kWhite = 0xFFFFFF, kBlack = 0;

// Painter windows' client areas start at (0, 40) on the screen.
constexpr int kTop = 40;

}  // namespace

TEST(Painting, GradientEndsAndMidpoint)
{
    TestDevice device;
    Paint(device, u"gradient");
    Shot s = Screenshot(device);
    // Horizontal, 101 columns from red to blue, through an off-screen bitmap.
    EXPECT_EQ(s.at(10, kTop + 10), kRed);
    EXPECT_EQ(s.at(110, kTop + 29), kBlue);
    EXPECT_EQ(s.at(60, kTop + 20), 0x7F007Fu);
    EXPECT_EQ(s.at(111, kTop + 20), kBlack);   // just past its right edge
    // Vertical, 101 rows from green to white.
    EXPECT_EQ(s.at(15, kTop + 40), kGreen);
    EXPECT_EQ(s.at(15, kTop + 140), kWhite);
    EXPECT_EQ(s.at(15, kTop + 90), 0x7FFF7Fu);
}

TEST(Painting, IconInvertsWhatIsUnderIt)
{
    TestDevice device;
    Paint(device, u"icon");
    Shot s = Screenshot(device);
    // A white icon under a mask of ones inverts: white turns black, black turns white.
    EXPECT_EQ(s.at(8, kTop + 8), kBlack);
    EXPECT_EQ(s.at(23, kTop + 23), kBlack);
    EXPECT_EQ(s.at(24, kTop + 24), kWhite);   // past the icon
    EXPECT_EQ(s.at(128, kTop + 8), kWhite);
    EXPECT_EQ(s.at(143, kTop + 23), kWhite);
    EXPECT_EQ(s.at(144, kTop + 8), kBlack);
    // Mask 0 shows the colour, mask 1 with black leaves the background; drawn at twice its size.
    EXPECT_EQ(s.at(8 + 16, kTop + 40 + 16), kRed);
    EXPECT_EQ(s.at(8 + 8, kTop + 40 + 8), kRed);
    EXPECT_EQ(s.at(8 + 7, kTop + 40 + 7), kWhite);
    EXPECT_EQ(s.at(8 + 24, kTop + 40 + 24), kWhite);
}

TEST(Painting, IconOfAnotherProcessDrawsByItsHandle)
{
    TestDevice device;
    Paint(device, u"iconowner");
    Paint(device, u"icondrawer");
    Shot s = Screenshot(device);
    // The drawer's window at (100, 100) is black; the owner's inverting icon turns it white.
    EXPECT_EQ(s.at(108, 108), kWhite);
    EXPECT_EQ(s.at(123, 123), kWhite);
    EXPECT_EQ(s.at(130, 130), kBlack);
}

TEST(Painting, ChildOfAnotherProcessShowsInsideItsParent)
{
    TestDevice device;
    Paint(device, u"parent GdiParent");
    Paint(device, u"child GdiParent");
    Shot before = Screenshot(device);
    EXPECT_EQ(before.at(10, kTop + 10), kBlue);
    EXPECT_EQ(before.at(40, kTop + 40), kGreen);
    EXPECT_EQ(before.at(119, kTop + 99), kGreen);
    EXPECT_EQ(before.at(120, kTop + 100), kBlue);

    // The parent paints its whole client area again (in red now); the child keeps its pixels.
    device.post(Window(device, u"GdiParent"), kRepaint);
    device.advance(100ms);
    Shot after = Screenshot(device);
    EXPECT_EQ(after.at(10, kTop + 10), kRed);
    EXPECT_EQ(after.at(200, kTop + 150), kRed);
    EXPECT_EQ(after.at(40, kTop + 40), kGreen);
    EXPECT_EQ(after.at(80, kTop + 70), kGreen);
    EXPECT_EQ(after.at(119, kTop + 99), kGreen);
}

TEST(Painting, WindowUncoveredByAHiddenOneRepaints)
{
    TestDevice device;
    Paint(device, u"cover");
    Shot before = Screenshot(device);
    EXPECT_EQ(before.at(100, kTop + 60), kMagenta);   // the front window
    EXPECT_EQ(before.at(20, kTop + 60), kYellow);

    device.post(Window(device, u"Front"), kHide);
    device.advance(100ms);
    Shot after = Screenshot(device);
    EXPECT_EQ(after.at(100, kTop + 60), kYellow);
    EXPECT_EQ(after.at(40, kTop + 40), kYellow);
    EXPECT_EQ(after.at(199, kTop + 119), kYellow);
}

TEST(Painting, MovedWindowRepaintsWhereItWasAndWhereItGoes)
{
    TestDevice device;
    Paint(device, u"cover");
    device.post(Window(device, u"Front"), kMove, 120, 140);
    device.advance(100ms);
    Shot s = Screenshot(device);
    EXPECT_EQ(s.at(50, kTop + 45), kYellow);    // where it was
    EXPECT_EQ(s.at(130, 150), kMagenta);         // where it is, 100 x 100 at (120, 140)
    EXPECT_EQ(s.at(219, 239), kMagenta);
    EXPECT_EQ(s.at(110, 150), kYellow);
}

// A child moved inside its parent of another process: moved with a repaint, the parent paints
// again (red now) what the child uncovered; moved without, no window repaints anything, and the
// child's old pixels stay until the parent is invalidated after the move.
TEST(Painting, ChildMovedInsideItsParentUncoversWhatTheParentRepaints)
{
    for (bool repaint : {true, false}) {
        SCOPED_TRACE(repaint ? "repainted" : "not repainted");
        TestDevice device;
        Paint(device, u"parent GdiParent");
        Paint(device, u"child GdiParent");
        device.post(Window(device, u"Child"), repaint ? kMove : kMoveNoRedraw, 130, 100);
        device.advance(100ms);
        Shot s = Screenshot(device);
        // It stood at (40, 40) to (120, 100) in the parent's client area, now (130, 100) on.
        EXPECT_EQ(s.at(50, kTop + 50), repaint ? kRed : kGreen);
        EXPECT_EQ(s.at(119, kTop + 99), repaint ? kRed : kGreen);
        EXPECT_EQ(s.at(140, kTop + 110), repaint ? kGreen : kBlue);
        EXPECT_EQ(s.at(10, kTop + 10), kBlue);   // the rest of the parent was not asked

        if (repaint) continue;
        device.post(Window(device, u"GdiParent"), kInvalidatePart);   // (20, 20) to (60, 60)
        device.advance(100ms);
        s = Screenshot(device);
        EXPECT_EQ(s.at(50, kTop + 50), kRed);
        EXPECT_EQ(s.at(80, kTop + 80), kGreen);
    }
}

TEST(Painting, PaintChangesOnlyTheUpdateRegion)
{
    TestDevice device;
    Paint(device, u"region Region");
    EXPECT_EQ(Screenshot(device).at(100, kTop + 100), kRed);
    // Only (20, 20)-(60, 60) is invalid; the paint fills the whole client area green.
    device.post(Window(device, u"Region"), kInvalidatePart);
    device.advance(100ms);
    Shot s = Screenshot(device);
    EXPECT_EQ(s.at(20, kTop + 20), kGreen);
    EXPECT_EQ(s.at(59, kTop + 59), kGreen);
    EXPECT_EQ(s.at(60, kTop + 59), kRed);
    EXPECT_EQ(s.at(19, kTop + 20), kRed);
    EXPECT_EQ(s.at(100, kTop + 100), kRed);
}

TEST(Painting, UpdateRegionQueriesSeeTheInvalidPartAndEraseItWhenAsked)
{
    struct Case {
        const char16_t* painter;   // the window: its class without a brush, or with one
        const char16_t* title;
        uint32_t erases;           // by GetUpdateRgn, and by the paint after it if still due
    };
    // A window that erases (the class brush) is not erased again by its paint; one that does
    // not is asked again there.
    for (const Case& c : {Case{u"region Query", u"Query", 2}, Case{u"erase", u"Erased", 1}}) {
        TestDevice device;
        Paint(device, c.painter);
        device.post(Window(device, c.title), kQueryUpdate);
        device.advance(100ms);
        auto bytes = device.regBinary(u"HKEY_CURRENT_USER\\Software\\Painter", u"Update");
        ASSERT_TRUE(bytes);
        ASSERT_EQ(bytes->size(), 8 * sizeof(uint32_t));
        std::vector<uint32_t> v(8);
        std::memcpy(v.data(), bytes->data(), bytes->size());
        // SIMPLEREGION (10, 10)-(30, 30), still to be painted when asked.
        EXPECT_EQ(v, (std::vector<uint32_t>{2, 10, 10, 30, 30, c.erases, 1, 30})) << c.erases;
    }
}

TEST(Painting, EraseBackgroundBeforePaint)
{
    TestDevice device;
    Paint(device, u"erase");
    // The class brush erased the background, so the paint is told it need not.
    EXPECT_EQ(device.regDword(u"HKEY_CURRENT_USER\\Software\\Painter", u"FErase"), 0u);
    proto::SysColors::Reply colours;
    ASSERT_TRUE(device.control().call(proto::SysColors{}, colours));
    uint32_t window = colours.colors.at(5);   // COLOR_WINDOW, 0x00BBGGRR
    uint32_t expected = ((window & 0xFF) << 16) | (window & 0xFF00) | ((window >> 16) & 0xFF);
    EXPECT_EQ(Screenshot(device).at(50, kTop + 50), expected);
}

TEST(Screen, IsBlackWhileOffAndShowsAgainWhenOn)
{
    TestDevice device;
    Paint(device, u"region Region");
    device.keyPress(kVkOff);
    device.advance(100ms);
    Shot off = Screenshot(device);
    for (uint32_t p : off.pixels) ASSERT_EQ(p, kBlack);
    device.keyPress(kVkOff);
    device.advance(200ms);
    EXPECT_EQ(Screenshot(device).at(100, kTop + 100), kGreen);   // painted again since
}

TEST(Screen, ScreenshotIsAPngOfTheScreen)
{
    TestDevice device("wm6-vga");
    proto::Screenshot::Reply r;
    ASSERT_TRUE(device.control().call(proto::Screenshot{proto::kScreenshotPng}, r));
    ASSERT_EQ(r.error, 0u);
    EXPECT_EQ(r.width, 480u);
    EXPECT_EQ(r.height, 640u);
    ASSERT_GT(r.data.size(), 33u);
    const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_TRUE(std::equal(signature, signature + 8, r.data.begin()));
    auto be32 = [&](size_t at) {
        return uint32_t(r.data[at]) << 24 | uint32_t(r.data[at + 1]) << 16 |
               uint32_t(r.data[at + 2]) << 8 | r.data[at + 3];
    };
    EXPECT_EQ(be32(16), 480u);   // IHDR width and height
    EXPECT_EQ(be32(20), 640u);
}

TEST(Images, IconsAndBitmapsFromTheProgramsResources)
{
    TestDevice device;
    Paint(device, u"images");
    const std::u16string key = u"HKEY_CURRENT_USER\\Software\\Painter";
    // The group's 16 and 32 pixel images, and 24 made from the 32 one; LoadIconW at the
    // system's icon size, the same shared handle twice; a system icon without a module.
    EXPECT_EQ(device.regDword(key, u"Glyph16"), 16u);
    EXPECT_EQ(device.regDword(key, u"Glyph32"), 32u);
    EXPECT_EQ(device.regDword(key, u"Glyph24"), 24u);
    EXPECT_EQ(device.regDword(key, u"AppWidth"), 32u);
    EXPECT_EQ(device.regDword(key, u"AppShared"), 1u);
    EXPECT_EQ(device.regDword(key, u"SystemIcon"), 32u);
    EXPECT_EQ(device.regDword(key, u"GaugeWidth"), 4u);
    EXPECT_EQ(device.regDword(key, u"GaugeHeight"), 24u);
    EXPECT_EQ(device.regDword(key, u"Missing"), 1u);
    Shot s = Screenshot(device);
    // The glyph's centre inverts the white under it, at each size; its diamond is red.
    EXPECT_EQ(s.at(8 + 8, kTop + 8 + 8), kBlack);
    EXPECT_EQ(s.at(32 + 16, kTop + 8 + 16), kBlack);
    EXPECT_EQ(s.at(72 + 12, kTop + 8 + 12), kBlack);
    EXPECT_EQ(s.at(32 + 16, kTop + 8 + 4), kRed);
    // The gauge runs from green at the top to red at the bottom.
    uint32_t top = s.at(121, kTop + 8), bottom = s.at(121, kTop + 8 + 23);
    EXPECT_GT((top >> 8) & 0xFF, 150u);
    EXPECT_LT(top >> 16, 50u);
    EXPECT_GT(bottom >> 16, 150u);
    EXPECT_LT((bottom >> 8) & 0xFF, 80u);
}

TEST(Painting, SystemColourBrushesFollowTheColour)
{
    TestDevice device;
    Paint(device, u"syscolor");
    proto::SysColors::Reply colours;
    ASSERT_TRUE(device.control().call(proto::SysColors{}, colours));
    auto rgb = [](uint32_t cr) {
        return ((cr & 0xFF) << 16) | (cr & 0xFF00) | ((cr >> 16) & 0xFF);
    };
    uint32_t highlight = rgb(colours.colors.at(13));  // COLOR_HIGHLIGHT
    Shot s = Screenshot(device);
    EXPECT_EQ(s.at(10, kTop + 10), highlight);
    EXPECT_EQ(s.at(70, kTop + 10), highlight);
    EXPECT_EQ(s.at(130, kTop + 10), highlight);
    // A new colour: the windows repaint, and the same brushes paint it.
    proto::Status r;
    ASSERT_TRUE(device.control().call(proto::SetSysColors{{13}, {0x00336699}}, r));
    ASSERT_EQ(r.error, 0u);
    device.advance(200ms);
    Shot after = Screenshot(device);
    EXPECT_EQ(after.at(10, kTop + 10), 0x996633u);
    EXPECT_EQ(after.at(70, kTop + 10), 0x996633u);
    EXPECT_EQ(after.at(130, kTop + 10), 0x996633u);
}
