// The room the task bar leaves for the system's clock, and the relayout that follows it.
#include "fake_platform.h"

#include "settings/Settings.h"
#include "shell/AppState.h"
#include "shell/Layout.h"

#include <gtest/gtest.h>

namespace {

const std::u16string kTaskbarKey = u"Software\\Microsoft\\Shell\\Taskbar";
const std::u16string kShellKey = u"Software\\Microsoft\\Shell";

const HWND kButton = fake::Window(0xB1);
const HWND kBattery = fake::Window(0xB2);
const HWND kBar = fake::Window(0xB3);

// Binds the object to a window the way the window manager's WM_CREATE does.
void Bind(WindowObject& object, HWND hwnd)
{
    CREATESTRUCTW create = {};
    create.lpCreateParams = &object;
    SharedWindowProc(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create));
}

class Reserve : public testing::Test {
protected:
    void SetUp() override
    {
        fake::Reset();
        AppState.settings = SettingsRecord();
        AppState.displayScale = 1;
        AppState.osVersion = 502;
        AppState.ClockStyle = -1;
        AppState.lastTaskbarWidth = 0;
        AppState.lastReserve = 0;
        fake::Device().foreground = fake::Window(0x99);   // a program, not the desktop
    }

    void TearDown() override
    {
        for (WindowObject* object : {static_cast<WindowObject*>(&AppState.smartButton),
                                     static_cast<WindowObject*>(&AppState.batteryStrip),
                                     static_cast<WindowObject*>(&AppState.taskBarWindow)})
            object->DestroyOwnWindow();
        AppState.ClockStyle = -1;
    }

    void Clock(bool limited, bool analog)
    {
        fake::SetDword(HKEY_LOCAL_MACHINE, kTaskbarKey, u"LimitedClock", limited ? 1 : 0);
        fake::SetDword(HKEY_CURRENT_USER, kShellKey, u"AnalogClock", analog ? 1 : 0);
    }

    void BindAll()
    {
        Bind(AppState.smartButton, kButton);
        Bind(AppState.batteryStrip, kBattery);
        Bind(AppState.taskBarWindow, kBar);
        fake::Device().invalidations.clear();
    }
};

TEST_F(Reserve, ModeZeroReadsNothing)
{
    Clock(false, true);
    AppState.settings.taskBarMode = 0;
    EXPECT_EQ(RightSideReserve(), 0);
    EXPECT_EQ(fake::Device().keysOpened, 0);
    EXPECT_TRUE(fake::Device().measured.empty());
    EXPECT_EQ(AppState.ClockStyle, -1);
}

struct ReserveCase {
    const char* what;
    int mode, scale;
    UINT osVersion;
    bool limited, analog, desktopInFront;
    int reserve, clockStyle;
};

// The digital clock's text is "9:05": 4 characters of 7 pixels, 28 in all.
const ReserveCase kReserve[] = {
    {"digital", 2, 1, 502, false, false, false, 21 + 23 + 28, 1},
    {"digital, mode 1", 1, 1, 502, false, false, false, 23 + 28, 1},
    {"digital at scale 2", 3, 2, 502, false, false, false, 84 + 23 + 56, 1},
    {"analog", 4, 2, 502, false, true, false, 21 * 2 * 3 + 76, 2},
    {"limited", 2, 1, 502, true, false, false, 21 + 16, 0},
    {"limited wins over analog", 2, 1, 502, true, true, false, 21 + 16, 0},
    {"desktop in front on 5.2", 2, 1, 502, true, false, true, 21 + 38, 0},
    {"desktop in front on 5.1", 2, 1, 501, false, false, true, 21 + 23 + 28, 1},
    {"a mode no dialog stores", 9, 1, 502, true, false, false, 21 + 16, 0},
};

TEST_F(Reserve, FollowsTheModeAndTheClock)
{
    for (const ReserveCase& c : kReserve) {
        SCOPED_TRACE(c.what);
        SetUp();
        Clock(c.limited, c.analog);
        AppState.settings.taskBarMode = c.mode;
        AppState.displayScale = c.scale;
        AppState.osVersion = c.osVersion;
        if (c.desktopInFront) fake::Device().foreground = fake::Device().desktop;
        EXPECT_EQ(RightSideReserve(), c.reserve);
        EXPECT_EQ(AppState.ClockStyle, c.clockStyle);
    }
}

TEST_F(Reserve, OnlyAValueOfExactlyOneCounts)
{
    // Missing keys, other numbers and other lengths leave the digital clock; the stored type
    // is not looked at.
    AppState.settings.taskBarMode = 1;
    EXPECT_EQ(RightSideReserve(), 23 + 28);
    EXPECT_EQ(AppState.ClockStyle, 1);

    SetUp();
    AppState.settings.taskBarMode = 1;
    fake::SetDword(HKEY_LOCAL_MACHINE, kTaskbarKey, u"LimitedClock", 2);
    fake::SetValue(HKEY_CURRENT_USER, kShellKey, u"AnalogClock", REG_BINARY,
                   {1, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(RightSideReserve(), 23 + 28);

    SetUp();
    AppState.settings.taskBarMode = 1;
    fake::SetValue(HKEY_CURRENT_USER, kShellKey, u"AnalogClock", REG_BINARY, {1, 0, 0, 0});
    EXPECT_EQ(RightSideReserve(), 38);
}

TEST_F(Reserve, ClockTextFollowsTheLocalesHours)
{
    struct Case { bool clock24; WORD hour, minute; const char16_t* text; };
    const Case cases[] = {
        {false, 0, 7, u"12:07"}, {false, 13, 5, u"1:05"}, {false, 12, 30, u"12:30"},
        {false, 9, 59, u"9:59"}, {true, 0, 7, u"0:07"},   {true, 13, 5, u"13:05"},
        {true, 10, 0, u"10:00"},
    };
    for (const Case& c : cases) {
        SetUp();
        AppState.settings.taskBarMode = 1;
        fake::Device().clock24 = c.clock24;
        fake::Device().hour = c.hour;
        fake::Device().minute = c.minute;
        int reserve = RightSideReserve();
        ASSERT_EQ(fake::Device().measured.size(), 1u);
        EXPECT_EQ(fake::Device().measured[0], c.text);
        int width = int(std::u16string(c.text).size()) * 7;
        EXPECT_EQ(reserve, 84 * width / 100 + 28);
    }
}

TEST_F(Reserve, ClockStyleIsReadAgainOnlyAfterTheTaskBarIsShownOrHidden)
{
    Clock(false, false);
    EXPECT_EQ(RightSideReserve(), 21 + 23 + 28);
    const int opened = fake::Device().keysOpened;
    EXPECT_EQ(opened, 2);

    Clock(false, true);   // the user switches to the analog clock
    EXPECT_EQ(RightSideReserve(), 21 + 23 + 28);
    EXPECT_EQ(fake::Device().keysOpened, opened);

    SetTaskBarShown(TRUE);
    EXPECT_EQ(AppState.ClockStyle, -1);
    EXPECT_EQ(RightSideReserve(), 21 + 38);
    EXPECT_GT(fake::Device().keysOpened, opened);
}

TEST_F(Reserve, RelayoutMovesOnlyWhenTheWidthOrTheReserveChanges)
{
    BindAll();
    Clock(false, false);
    auto& device = fake::Device();

    // The first relayout after start-up places all three windows, without repainting.
    Relayout();
    ASSERT_EQ(device.moves.size(), 3u);
    EXPECT_EQ(device.moves[0].hwnd, kButton);
    EXPECT_EQ(device.moves[1].hwnd, kBattery);
    EXPECT_EQ(device.moves[2].hwnd, kBar);
    EXPECT_EQ(device.moves[2].width, 240 - 58 - 72);
    for (const fake::Move& move : device.moves) EXPECT_FALSE(move.repaint);
    ASSERT_EQ(device.invalidations.size(), 1u);
    EXPECT_EQ(device.invalidations[0].hwnd, kBar);
    EXPECT_TRUE(device.invalidations[0].whole);
    EXPECT_TRUE(device.invalidations[0].erase);

    // Two more ticks with the same width and reserve: nothing moves or repaints.
    device.moves.clear();
    device.invalidations.clear();
    Relayout();
    Relayout();
    EXPECT_TRUE(device.moves.empty());
    EXPECT_TRUE(device.invalidations.empty());

    // A height change alone is not followed.
    device.taskbarClient.bottom = 30;
    Relayout();
    EXPECT_TRUE(device.moves.empty());

    // 9:59 becomes 10:00: the clock text grows, only the bar moves.
    device.minute = 59;
    Relayout();
    EXPECT_TRUE(device.moves.empty());
    device.hour = 10;
    device.minute = 0;
    Relayout();
    ASSERT_EQ(device.moves.size(), 1u);
    EXPECT_EQ(device.moves[0].hwnd, kBar);
    EXPECT_EQ(device.moves[0].width, 240 - 58 - (21 + 84 * 35 / 100 + 28));
    EXPECT_EQ(device.invalidations.size(), 2u);   // the taskbar where the bar stood, the bar

    // The taskbar turns wider: all three follow.
    device.moves.clear();
    device.taskbarClient.right = 320;
    Relayout();
    ASSERT_EQ(device.moves.size(), 3u);
    EXPECT_EQ(device.moves[0].x, 320 - 24);

    // Without the system taskbar nothing happens.
    device.moves.clear();
    device.invalidations.clear();
    device.taskbar = nullptr;
    device.taskbarClient.right = 480;
    Relayout();
    EXPECT_TRUE(device.moves.empty());
    EXPECT_TRUE(device.invalidations.empty());
}

// The moves repaint nothing, so the taskbar is asked to repaint what they uncovered; the request
// comes after the last move, or the taskbar could paint in between, its painting leaving out a
// window that is about to move away, and keep that window's old pixels where it stood.
TEST_F(Reserve, TheTaskbarRepaintsWhatTheMovesUncoveredOnceTheyAreDone)
{
    BindAll();
    Clock(false, false);
    auto& device = fake::Device();
    Relayout();
    fake::Move bar = device.moves.at(2);   // where the bar stands

    struct Case {
        const char* change;
        int width, hour;
        bool whole;   // all of the taskbar, else where the bar stood
    };
    const Case cases[] = {
        {"the clock text grows", 240, 10, false},
        {"the screen turns", 320, 10, true},
        {"the screen turns back", 240, 10, true},
        {"the clock text shrinks", 240, 9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        device.moves.clear();
        device.invalidations.clear();
        device.taskbarClient.right = c.width;
        device.hour = c.hour;
        Relayout();
        ASSERT_FALSE(device.moves.empty());
        int lastMove = 0;
        for (const fake::Move& move : device.moves) lastMove = std::max(lastMove, move.order);
        const fake::Invalidation* taskbar = nullptr;
        for (const fake::Invalidation& i : device.invalidations)
            if (i.hwnd == device.taskbar) taskbar = &i;
        ASSERT_NE(taskbar, nullptr);
        EXPECT_GT(taskbar->order, lastMove);
        EXPECT_TRUE(taskbar->erase);
        EXPECT_EQ(taskbar->whole, c.whole);
        if (!c.whole) {
            EXPECT_EQ(taskbar->rect.left, bar.x);
            EXPECT_EQ(taskbar->rect.top, bar.y);
            EXPECT_EQ(taskbar->rect.right, bar.x + bar.width);
            EXPECT_EQ(taskbar->rect.bottom, bar.y + bar.height);
        }
        ASSERT_EQ(device.moves.back().hwnd, kBar);
        bar = device.moves.back();
    }
}

}  // namespace
