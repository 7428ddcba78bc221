// Stylus and keys: hit testing, capture, disabled and non-activating windows, key state.
#include "harness.h"

#include <gtest/gtest.h>

using namespace harness;

namespace {

const std::u16string kProbe = u"\\Tests\\probe.exe";
const std::u16string kReport = u"HKEY_CURRENT_USER\\Software\\Probe";

}  // namespace

TEST(Input, TapsReachTheDeepestWindowCaptureKeepsTheStylusAndDisabledWindowsSwallowIt)
{
    TestDevice device;
    device.run(kProbe, u"input");
    // Children one, two (captures) and three (disabled), 80 pixels wide, from y 26.
    device.tap(40, 60);
    EXPECT_EQ(device.regString(kReport, u"Order"), u"one.down,one.up");
    EXPECT_EQ(device.regDword(kReport, u"LastX"), 40u);
    EXPECT_EQ(device.regDword(kReport, u"LastY"), 34u);

    device.regSetString(kReport, u"Order", u"");
    device.down(120, 60);
    device.move(30, 60);   // over "one", but "two" has the capture
    device.up(30, 60);
    EXPECT_EQ(device.regString(kReport, u"Order"), u"two.down,two.up");
    EXPECT_EQ(device.regDword(kReport, u"LastX"), uint32_t(30 - 80) & 0xFFFF);

    device.regSetString(kReport, u"Order", u"");
    device.tap(200, 60);
    EXPECT_EQ(device.regString(kReport, u"Order"), u"");
}

TEST(Input, ATapOnAChildOfTheTaskbarLeavesTheForegroundWindowAsItWas)
{
    TestDevice device;
    device.run(kProbe, u"window Front");
    device.run(kProbe, u"taskbarchild");
    ASSERT_EQ(device.foregroundTitle(), u"Front");
    device.tap(110, 10);
    EXPECT_EQ(device.regString(kReport, u"Order"), u"barchild.down,barchild.up");
    EXPECT_EQ(device.foregroundTitle(), u"Front");
}

// Keys that reach a queue together are read with the modifiers of their own time, and each
// one's character comes before what is queued behind the key: typed text holds Shift around
// each capital and sends punctuation as characters, all of it queued before the program reads
// the first key.
TEST(Input, KeysQueuedTogetherAreReadInOrderWithTheModifiersOfTheirTime)
{
    TestDevice device;
    device.run(kProbe, u"window Keys");
    device.type(u"HeLLo, World!");
    EXPECT_EQ(device.regString(kReport, u"Typed"), u"HeLLo, World!");
}

TEST(Input, CtrlQFromKeybdEventReachesTheForegroundProgramWithControlDown)
{
    TestDevice device;
    uint32_t pid = device.run(kProbe, u"window Keys");
    device.key(0x11 /* VK_CONTROL */, true);
    device.keyPress('Q');
    device.key(0x11, false);
    EXPECT_EQ(device.regDword(kReport, u"CtrlAtQ"), 1u);
    EXPECT_EQ(device.regDword(kReport, u"CtrlQ"), 1u);
    EXPECT_EQ(device.waitExit(pid), 0u);
}

// A device too busy to settle after the stylus went down still gets the Up: the tap or hold
// fails, and the stylus is not left down.
TEST(Input, ATapOrHoldOnABusyDeviceStillLiftsTheStylus)
{
    TestDevice device;
    device.run(kProbe, u"input");
    control::Device& busy = device.control();
    busy.setSettleTimeout(100);   // the spinner never lets it settle: any wait fails
    uint32_t spinner = 0;
    busy.run(u"\\Tests\\hog.exe", u"spin", &spinner);   // does not settle: it spins
    EXPECT_FALSE(busy.tap(40, 60).ok);
    EXPECT_FALSE(busy.hold(40, 60, 500).ok);
    uint32_t stop = 1;
    busy.regSet(u"HKEY_CURRENT_USER\\Software\\Hog", u"Stop", 4,
                {reinterpret_cast<uint8_t*>(&stop), reinterpret_cast<uint8_t*>(&stop) + 4});
    busy.setSettleTimeout(20000);
    device.waitExit(spinner);
    EXPECT_EQ(device.regString(kReport, u"Order"), u"one.down,one.up,one.down,one.up");
}
