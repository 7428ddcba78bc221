// The battery strip's poll: what it shows for each reading, and when it repaints.
#include "fake_platform.h"

#include "battery/BatteryStrip.h"
#include "shell/AppState.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const HWND kStrip = fake::Window(0xB1);

void Create(BatteryStrip& strip)
{
    CREATESTRUCTW create = {};
    create.lpCreateParams = &strip;
    SharedWindowProc(kStrip, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create));
}

void Tick(UINT_PTR id = 1)
{
    SharedWindowProc(kStrip, WM_TIMER, id, 0);
}

void Report(BYTE ac, BYTE flag, BYTE percent)
{
    fake::Device().power = fake::PowerReading(ac, flag, percent);
}

size_t Repaints()
{
    const auto& all = fake::Device().invalidations;
    return size_t(std::count_if(all.begin(), all.end(), [](const fake::Invalidation& i) {
        return i.hwnd == kStrip && i.whole && i.erase;
    }));
}

class Battery : public testing::Test {
protected:
    void SetUp() override { fake::Reset(); }
};

TEST_F(Battery, AnUnknownPercentIsShownByTheBatteryFlag)
{
    struct Case {
        BYTE flag, percent, shown;
    };
    const Case kCases[] = {
        {BATTERY_FLAG_HIGH, 100, 100},         // a known percent is kept
        {BATTERY_FLAG_LOW, 7, 7},
        {BATTERY_FLAG_LOW, 101, 50},
        {BATTERY_FLAG_LOW, 255, 50},
        {3, 255, 10},
        {BATTERY_FLAG_CRITICAL, 255, 10},      // never shown as a full battery
        {BATTERY_FLAG_NO_BATTERY, 255, 0},
        {BATTERY_FLAG_HIGH, 255, 100},
        {BATTERY_FLAG_CHARGING, 255, 100},
        {BATTERY_FLAG_UNKNOWN, 255, 100},
        {0, 255, 100},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "flag " << int(c.flag) << ", percent "
                                        << int(c.percent));
        Report(AC_LINE_OFFLINE, c.flag, c.percent);
        BatteryStrip strip;   // its construction is the first poll
        EXPECT_EQ(AppState.powerStatus.BatteryLifePercent, c.shown);
        EXPECT_EQ(strip.state, DWORD(c.shown));
    }
    EXPECT_TRUE(fake::Device().powerUpdateAsked);   // the driver is asked for fresh values
}

TEST_F(Battery, AFailedQueryShowsAnEmptyGaugeUntilOneSucceeds)
{
    Report(AC_LINE_ONLINE, BATTERY_FLAG_HIGH, 80);
    BatteryStrip strip;
    EXPECT_EQ(strip.state, 0x150u);
    fake::Device().powerFails = true;
    EXPECT_TRUE(strip.UpdateStatus());
    EXPECT_EQ(strip.state, 0u);
    EXPECT_EQ(AppState.powerStatus.ACLineStatus, 0);
    EXPECT_EQ(AppState.powerStatus.BatteryLifePercent, 0);
    fake::Device().powerFails = false;
    EXPECT_TRUE(strip.UpdateStatus());
    EXPECT_EQ(strip.state, 0x150u);
}

TEST_F(Battery, ATickRepaintsOnlyWhenTheReadingChanged)
{
    Report(AC_LINE_OFFLINE, BATTERY_FLAG_HIGH, 60);
    BatteryStrip strip;
    Create(strip);
    const std::vector<std::pair<HWND, UINT_PTR>> polling = {{kStrip, 1}};
    EXPECT_EQ(fake::Device().timersSet, polling);

    Tick();
    EXPECT_EQ(Repaints(), 0u);
    Report(AC_LINE_ONLINE, BATTERY_FLAG_HIGH, 60);   // the AC line alone
    Tick();
    EXPECT_EQ(Repaints(), 1u);
    Tick();
    EXPECT_EQ(Repaints(), 1u);
    Report(AC_LINE_ONLINE, BATTERY_FLAG_HIGH, 59);
    Tick();
    EXPECT_EQ(Repaints(), 2u);

    // Another timer id neither polls nor repaints.
    const int polls = fake::Device().powerPolls;
    Report(AC_LINE_ONLINE, BATTERY_FLAG_HIGH, 20);
    Tick(2);
    EXPECT_EQ(fake::Device().powerPolls, polls);
    EXPECT_EQ(Repaints(), 2u);
}

TEST_F(Battery, PollsWhileHiddenAndNeverAfterItsWindowIsGone)
{
    BatteryStrip strip;
    Create(strip);
    strip.Show(FALSE);
    Report(AC_LINE_OFFLINE, BATTERY_FLAG_LOW, 30);
    Tick();
    EXPECT_EQ(strip.state, 30u);   // shown at once when the strip is shown again

    SharedWindowProc(kStrip, WM_DESTROY, 0, 0);
    const std::vector<std::pair<HWND, UINT_PTR>> stopped = {{kStrip, 1}};
    EXPECT_EQ(fake::Device().timersKilled, stopped);
    // A tick that was already queued finds no object.
    const int polls = fake::Device().powerPolls;
    Report(AC_LINE_OFFLINE, BATTERY_FLAG_LOW, 29);
    Tick();
    EXPECT_EQ(fake::Device().powerPolls, polls);
}

}  // namespace
