// What the overlay looks like on the screen: part of the system taskbar, in its caption colour.
#include "dknob_device.h"

#include <cstdlib>

using namespace product;

namespace {

int Distance(uint32_t a, uint32_t b)
{
    int most = 0;
    for (int shift = 0; shift < 24; shift += 8)
        most = std::max(most, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return most;
}

// An empty battery: the battery strip shows nothing but its background.
void EmptyBattery(DknobDevice& d)
{
    proto::PowerRecord power;
    power.acLineStatus = 0;
    power.batteryLifePercent = 0;
    ASSERT_TRUE(d.device.control().power(power).ok);
}

std::string Hex(uint32_t colour)
{
    char text[16];
    snprintf(text, sizeof text, "%06X", colour);
    return text;
}

TEST(Look, TheOverlayContinuesTheShadedTaskbarWithoutASeam)
{
    DknobDevice d;
    d.storeSettings({0, 0, 400, 1, 2, 1});
    d.start();
    Overlay o = d.overlay();
    ASSERT_TRUE(o.bar.visible);
    Screen screen = d.screenshot();

    // The gradient is laid out on the screen, so a column of the overlay's body shows what the
    // taskbar's own body shows in its bottom row, below the overlay.
    const int shellRow = d.taskbarRect().bottom - 1;
    const int bodyRow = o.button.rect.top + 12;
    std::vector<int> columns;
    for (int x = o.button.rect.left; x < o.button.rect.right; ++x) columns.push_back(x);
    // Left of the menu button's glyph, right of the title text.
    for (int x = o.bar.rect.right - 30; x < o.bar.rect.right - 18; ++x) columns.push_back(x);
    for (int x : columns) {
        uint32_t ours = screen.at(x, bodyRow), shells = screen.at(x, shellRow);
        EXPECT_LE(Distance(ours, shells), 2) << "x " << x << ": " << Hex(ours) << " beside "
                                             << Hex(shells);
    }
    // And it is a gradient, darker towards the screen's edge.
    EXPECT_GT(Distance(screen.at(o.button.rect.left, bodyRow),
                       screen.at(o.button.rect.right - 1, bodyRow)), 0);
}

TEST(Look, BeforeCe5TheOverlayIsTheRegistrysFlatCaptionColour)
{
    DknobDevice d("ppc2003");
    d.device.regSetDword(u"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Color", u"8", 0x00306090);
    d.storeSettings({0, 1, 400, 1, 2, 1});
    EmptyBattery(d);
    d.start();
    Overlay o = d.overlay();
    Screen screen = d.screenshot();
    const uint32_t flat = 0x906030;   // 0x00BBGGRR as stored, 0xRRGGBB on the screen
    for (int y = o.button.rect.top; y < o.button.rect.bottom; ++y)
        for (int x = o.button.rect.left; x < o.button.rect.right; ++x)
            ASSERT_EQ(Hex(screen.at(x, y)), Hex(flat)) << x << ", " << y;
    for (int y = o.bar.rect.top; y < o.bar.rect.bottom; ++y)
        for (int x = o.bar.rect.right - 30; x < o.bar.rect.right - 18; ++x)
            ASSERT_EQ(Hex(screen.at(x, y)), Hex(flat)) << x << ", " << y;

    // The upright battery gauge of an empty battery: its dotted frame on the flat
    // colour.
    ASSERT_TRUE(o.battery.visible);
    EXPECT_EQ(o.battery.rect.right - o.battery.rect.left, 4);
    int frame = 0, background = 0;
    for (int y = o.battery.rect.top; y < o.battery.rect.bottom; ++y) {
        for (int x = o.battery.rect.left; x < o.battery.rect.right; ++x) {
            uint32_t pixel = screen.at(x, y);
            frame += pixel == 0xC0C0C0;
            background += pixel == flat;
            EXPECT_TRUE(pixel == 0xC0C0C0 || pixel == flat) << x << ", " << y << ": " << Hex(pixel);
        }
    }
    EXPECT_GT(frame, 0);
    EXPECT_GT(background, 0);
}

TEST(Look, TheBatteryStripErasesWithTheTitleColour)
{
    DknobDevice d;
    ASSERT_TRUE(d.device.control().setSysColor(2, 0x00B55510).ok);
    d.storeSettings({0, 1, 400, 1, 2, 0});
    EmptyBattery(d);
    d.start();
    Overlay o = d.overlay();
    ASSERT_TRUE(o.battery.visible);
    Screen screen = d.screenshot();
    for (int y = o.battery.rect.top; y < o.battery.rect.bottom; ++y)
        for (int x = o.battery.rect.left; x < o.battery.rect.right; ++x)
            ASSERT_EQ(Hex(screen.at(x, y)), Hex(0x1055B5)) << x << ", " << y;
}

TEST(Look, ANewCaptionColourReachesAllThreeWindowsAtTheButtonsNextPaint)
{
    DknobDevice d;
    d.storeSettings({0, 1, 400, 1, 2, 1});   // battery strip and task bar shown
    EmptyBattery(d);
    d.start();
    ASSERT_TRUE(d.device.control().setSysColor(2, 0x001E1EC8).ok);   // red 200
    d.device.run(u"\\Windows\\notes.exe");   // the button's image changes: it repaints
    d.device.advance(600ms);
    Overlay o = d.overlay();
    ASSERT_TRUE(o.battery.visible);
    Screen screen = d.screenshot();

    // The battery strip of an empty battery shows only what it erased with the title brush.
    for (int x = o.battery.rect.left; x < o.battery.rect.right; x += 7)
        EXPECT_EQ(Hex(screen.at(x, o.battery.rect.top)), Hex(0xC81E1E)) << x;
    // The button and the bar shade the new colour.
    for (const OverlayWindow* w : {&o.button, &o.bar}) {
        uint32_t body = screen.at(w->rect.right - 2, w->rect.top + 12);
        int red = int(body >> 16 & 0xFF), green = int(body >> 8 & 0xFF), blue = int(body & 0xFF);
        EXPECT_GT(red, green + 40) << Hex(body);
        EXPECT_GT(red, blue + 40) << Hex(body);
    }
}

}  // namespace
