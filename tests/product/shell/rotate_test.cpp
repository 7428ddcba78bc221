// Turning the screen under dknob: the shell lays itself out for the new shape and dknob follows
// within one of its polls, so that a turned device shows what a device booted in that shape
// shows. Each screenshot is written next to its device as rotate-PROFILE-DEGREES.png.
#include "dknob_device.h"

#include <sstream>

using namespace product;

namespace {

struct Turn {
    const char* profile;   // booted portrait
    int degrees;
    const char* booted;    // the profile of the shape it turns into
};
void PrintTo(const Turn& t, std::ostream* out) { *out << t.profile << " " << t.degrees; }

const Turn kTurns[] = {
    {"wm6", 90, "wm6-landscape"},      {"wm6", 180, "wm6"},         {"wm6", 270, "wm6-landscape"},
    {"wm6-vga", 90, "wm6-landscape-vga"}, {"wm6-vga", 180, "wm6-vga"},
    {"wm6-vga", 270, "wm6-landscape-vga"},
};

const std::array<int32_t, 6> kBarShown = {0, 0, 400, 1, 2, 1};   // mode 2, task bar shown

Rect WindowRect(harness::TestDevice& device, uint32_t hwnd)
{
    proto::WindowRecord r = device.window(hwnd);
    return {r.window.left, r.window.top, r.window.right, r.window.bottom};
}

// Where two screens of one size differ: how many pixels, within which rectangle; "" if nowhere.
std::string Differences(const Screen& x, const Screen& y)
{
    int differ = 0, left = x.width, top = x.height, right = 0, bottom = 0;
    for (int py = 0; py < x.height; ++py)
        for (int px = 0; px < x.width; ++px)
            if (x.at(px, py) != y.at(px, py)) {
                ++differ;
                left = std::min(left, px);
                top = std::min(top, py);
                right = std::max(right, px + 1);
                bottom = std::max(bottom, py + 1);
            }
    if (!differ) return "";
    std::ostringstream out;
    out << differ << " pixels in " << Rect{left, top, right, bottom};
    return out.str();
}

class Rotate : public testing::TestWithParam<Turn> {
protected:
    // A device of the shape the turn ends in, booted that way, with dknob started.
    void Boot(DknobDevice& d)
    {
        d.storeSettings(kBarShown);
        d.start();
    }
};

}  // namespace

TEST_P(Rotate, ATurnedDeviceLaysOutAsOneBootedInThatShape)
{
    const Turn& t = GetParam();
    DknobDevice turned(t.profile), booted(t.booted);
    Boot(turned);
    Boot(booted);

    ASSERT_TRUE(turned.device.control().rotate(t.degrees).ok);
    turned.device.advance(600ms);   // one poll of dknob

    EXPECT_EQ(turned.taskbarRect(), booted.taskbarRect());
    std::u16string title = u"Desktop";
    EXPECT_EQ(WindowRect(turned.device, turned.device.findWindow(u"DesktopExplorerWindow", &title)),
              WindowRect(booted.device, booted.device.findWindow(u"DesktopExplorerWindow", &title)));
    Overlay a = turned.overlay(), b = booted.overlay();
    EXPECT_EQ(a.windows, 3u);
    EXPECT_EQ(a.button.rect, b.button.rect);
    EXPECT_EQ(a.battery.rect, b.battery.rect);
    EXPECT_EQ(a.bar.rect, b.bar.rect);
    EXPECT_EQ(a.bar.visible, b.bar.visible);

    const std::string name = std::string("rotate-") + t.profile + "-" + std::to_string(t.degrees);
    turned.savePng(name);
    booted.savePng(name + "-booted");
    Screen x = turned.screenshot(), y = booted.screenshot();
    ASSERT_EQ(x.width, y.width);
    ASSERT_EQ(x.height, y.height);
    EXPECT_EQ(Differences(x, y), "") << "against a device booted " << t.booted;
}

TEST_P(Rotate, TurningBackGivesTheFirstLayoutAgain)
{
    const Turn& t = GetParam();
    DknobDevice d(t.profile);
    Boot(d);
    const Rect taskbar = d.taskbarRect();
    const Overlay before = d.overlay();
    const Screen first = d.screenshot();

    ASSERT_TRUE(d.device.control().rotate(t.degrees).ok);
    d.device.advance(600ms);
    ASSERT_TRUE(d.device.control().rotate(0).ok);
    d.device.advance(600ms);

    EXPECT_EQ(d.taskbarRect(), taskbar);
    Overlay after = d.overlay();
    EXPECT_EQ(after.button.rect, before.button.rect);
    EXPECT_EQ(after.bar.rect, before.bar.rect);
    EXPECT_EQ(after.windows, 3u);
    Screen again = d.screenshot();
    ASSERT_EQ(again.width, first.width);
    EXPECT_EQ(Differences(again, first), "");
}

INSTANTIATE_TEST_SUITE_P(Turns, Rotate, testing::ValuesIn(kTurns), [](const auto& info) {
    std::string n = std::string(info.param.profile) + "_" + std::to_string(info.param.degrees);
    for (char& c : n)
        if (c == '-') c = '_';
    return n;
});

TEST(RotateRequest, RefusesAnAngleThatIsNotAQuarterTurn)
{
    DknobDevice d;
    EXPECT_FALSE(d.device.control().rotate(45).ok);
    EXPECT_EQ(d.taskbarRect(), (Rect{0, 0, 240, 26}));
}

// A turn while a menu of the task bar is open closes the menu: no window of the old layout is
// left on the screen, which shows what a device booted turned shows.
TEST(RotateWithMenu, ATurnClosesTheOpenMenuAndLeavesNothingOfIt)
{
    for (const char* profile : {"wm6", "wm6-vga"}) {
        SCOPED_TRACE(profile);
        const bool vga = std::string(profile) == "wm6-vga";
        const int s = vga ? 2 : 1;
        DknobDevice turned(profile), booted(vga ? "wm6-landscape-vga" : "wm6-landscape");
        for (DknobDevice* d : {&turned, &booted}) {
            d->storeSettings({0, 0, 400, 1, 0, 1});   // mode 0, task bar shown
            d->start();
        }
        auto menus = [&] {
            int n = 0;
            for (const control::WindowInfo& w : turned.device.windows().windows)
                n += w.record.className == u"MNU" && w.record.visible;
            return n;
        };
        Rect bar = turned.overlay().bar.rect;
        turned.device.hold(bar.right - 9 * s, bar.top + 11 * s, 600ms);   // the menu button
        turned.device.advance(100ms);
        ASSERT_EQ(menus(), 1);

        ASSERT_TRUE(turned.device.control().rotate(90).ok);
        turned.device.advance(600ms);
        EXPECT_EQ(menus(), 0);
        EXPECT_TRUE(turned.device.isRunning(turned.running(kDknob).at(0)));
        Overlay a = turned.overlay(), b = booted.overlay();
        EXPECT_EQ(a.bar.rect, b.bar.rect);
        EXPECT_EQ(a.button.rect, b.button.rect);
        turned.savePng(std::string("rotate-menu-") + profile);
        EXPECT_EQ(Differences(turned.screenshot(), booted.screenshot()), "");
    }
}
