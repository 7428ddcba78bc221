// The device clock in virtual time: timers and sleeps at their deadlines, in order, every time,
// and the waits of control clients for a device whose programs keep it busy.
#include "harness.h"

#include <gtest/gtest.h>

using namespace harness;

namespace {

const std::u16string kProbe = u"\\Tests\\probe.exe";
const std::u16string kReport = u"HKEY_CURRENT_USER\\Software\\Probe";

}  // namespace

TEST(VirtualTime, AdvancingOneSecondFiresAHalfSecondTimerExactlyTwice)
{
    TestDevice device;
    device.run(kProbe, u"timer 500");
    device.advance(999ms);
    EXPECT_EQ(device.regDword(kReport, u"Ticks"), 1u);
    device.advance(1ms);
    EXPECT_EQ(device.regDword(kReport, u"Ticks"), 2u);
}

TEST(VirtualTime, TimersAndSleepsOfDifferentProcessesRunInDeadlineOrderEveryTime)
{
    TestDevice device;
    for (int round = 0; round < 50; ++round) {
        device.regSetString(kReport, u"Order", u"");
        uint32_t timers = device.run(kProbe, u"order");
        device.run(kProbe, u"sleep 500");
        device.advance(1000ms);
        ASSERT_EQ(device.regString(kReport, u"Order"), u"timer300,slept,timer700") << "round " << round;
        device.post(device.findWindow(u"ProbeWindow"), 0x0010 /* WM_CLOSE */);
        device.waitExit(timers);
    }
}

// A thread's timers: a GetMessage filtered on a window takes only that window's; a timer that
// went off while the thread looked elsewhere has one WM_TIMER waiting, behind a message posted
// later; SetTimer refuses another thread's window and no window; a thread timer gets an id of its
// own whatever id it is given, and its procedure runs.
TEST(VirtualTime, TimersComeLastToTheGetMessageWhoseFilterTheyPass)
{
    TestDevice device;
    device.run(kProbe, u"timers");
    device.advance(800ms);
    EXPECT_EQ(device.regString(kReport, u"Order"), u"b150,b300,b450,posted,a450,a500,a600,b600");
    EXPECT_EQ(device.regDword(kReport, u"PeekSees"), 0x0401u);          // WM_USER + 1
    EXPECT_EQ(device.regDword(kReport, u"OtherThreadsWindow"), 5u);     // ERROR_ACCESS_DENIED
    EXPECT_EQ(device.regDword(kReport, u"NoWindow"), 1400u);            // ERROR_INVALID_WINDOW_HANDLE
    EXPECT_EQ(device.regDword(kReport, u"KillUnknown"), 87u);           // ERROR_INVALID_PARAMETER
    EXPECT_EQ(device.regDword(kReport, u"ThreadTimerId"), 1u);
    EXPECT_EQ(device.regDword(kReport, u"SecondThreadTimerId"), 2u);
    const uint32_t ticks = device.regDword(kReport, u"ProcTicks").value_or(0);
    device.advance(500ms);
    EXPECT_EQ(device.regDword(kReport, u"ProcTicks"), ticks + 10 + 5);   // every 50 and 100 ms
}

// Setting the clock reaches every top-level window at once, from a control client (ppc time set)
// and from a program (SetLocalTime), and each window reads the new time when it hears of it.
TEST(DeviceClock, SettingTheTimeTellsEveryTopLevelWindow)
{
    TestDevice device;
    device.run(kProbe, u"window Listener");
    device.advance(100ms);
    // 2008-03-04 22:30 in a zone 90 minutes east of UTC.
    device.control().setTime(1204664400000LL, 90);   // 21:00 UTC
    EXPECT_EQ(device.regDword(kReport, u"TimeChanges"), 1u);
    EXPECT_EQ(device.regDword(kReport, u"HourAtChange"), 22u);

    EXPECT_EQ(device.waitExit(device.run(kProbe, u"setlocaltime 7")), 0u);
    EXPECT_EQ(device.regDword(kReport, u"SetLocalTime"), 1u);
    EXPECT_EQ(device.regDword(kReport, u"TimeChanges"), 2u);
    EXPECT_EQ(device.regDword(kReport, u"HourAtChange"), 7u);   // local, in the same zone
    EXPECT_EQ(device.regDword(kReport, u"SetBadTime"), 0u);
    EXPECT_EQ(device.regDword(kReport, u"SetBadTimeError"), 87u);   // ERROR_INVALID_PARAMETER
    EXPECT_EQ(device.regDword(kReport, u"TimeChanges"), 2u);        // a refused time says nothing
}

// A test device starts at the harness's moment in UTC whatever the host's clock and zone say
// (the suites also run under a faked host clock to show it).
TEST(DeviceClock, TestDevicesBootAtTheHarnessTime)
{
    TestDevice device;
    proto::GetTime::Reply r;
    ASSERT_TRUE(device.control().call(proto::GetTime{}, r));
    EXPECT_EQ(r.zoneMinutes, 0);
    EXPECT_GE(r.utcMs, kStartClock.utcMs);
    EXPECT_LT(r.utcMs, kStartClock.utcMs + 60000);   // booting takes device seconds at most
}

// Waiting for a program: a program that computes without waiting holds a virtual clock still and
// keeps the device from settling, yet the wait for its end goes on until one of its limits ends
// it, and the failure names that limit.
TEST(Waiting, ForAProgramLastsWhileItComputesLongerThanOneStepMayFindTheDeviceBusy)
{
    TestDevice device;
    const uint32_t busy = device.start(kProbe, u"spin 400");
    uint32_t code = 0;
    const control::WaitLimits limits{10000, 5000, 100};
    control::Result r = device.control().waitExit(busy, &code, limits);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(code, 5u);
}

TEST(Waiting, EndsAtTheLimitItNames)
{
    TestDevice device;
    uint32_t code = 0;
    const uint32_t sleeper = device.start(kProbe, u"sleep 5000");
    control::Result r = device.control().waitExit(sleeper, &code, control::WaitLimits{300});
    EXPECT_EQ(r.error, "process " + std::to_string(sleeper) + " is still running after 300 ms of device time");
    EXPECT_EQ(device.waitExit(sleeper), 0u);   // and a longer wait sees it end

    const uint32_t spinner = device.start(kProbe, u"spin 5000");
    r = device.control().waitExit(spinner, &code, control::WaitLimits{10000, 200, 100});
    EXPECT_EQ(r.error.rfind("process " + std::to_string(spinner) + " is still running: the device clock "
                            "stood still for 200 ms of wall time (thread ", 0), 0u) << r.error;
    EXPECT_NE(r.error.find("of process " + std::to_string(spinner) + " is running)"), std::string::npos) << r.error;
}

TEST(Waiting, AfterAPostSaysWhatKeepsTheDeviceBusy)
{
    TestDevice device;
    const uint32_t window = device.run(kProbe, u"window Busy");
    const uint32_t hwnd = device.findWindow(u"ProbeWindow");
    device.control().setSettleTimeout(100);
    control::Result r = device.control().post(hwnd, 0x0400 + 9, 400, 0);
    EXPECT_EQ(r.error.rfind("the device did not settle within 100 ms of wall time: thread ", 0), 0u) << r.error;
    EXPECT_NE(r.error.find("of process " + std::to_string(window) + " is running"), std::string::npos) << r.error;
    r = device.control().settle(5000);
    EXPECT_TRUE(r.ok) << r.error;
}
