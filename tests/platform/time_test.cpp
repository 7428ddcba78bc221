// The device clock in virtual time: timers and sleeps at their deadlines, in order, every time.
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
