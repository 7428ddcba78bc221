// nsturnoff turns the device off: the screen goes dark and the next tap or key wakes it; the
// power key does the same.
#include "scenario.h"

using namespace harness;
using namespace peers;

namespace {

bool ScreenOn(TestDevice& device)
{
    proto::PowerStatus::Reply reply;
    EXPECT_TRUE(device.control().call(proto::PowerStatus{}, reply));
    return reply.screenOn != 0;
}

}  // namespace

TEST(Power, TurnOffDarkensTheScreenUntilATapOrKey)
{
    TestDevice device;
    uint32_t notes = device.run(u"\\Windows\\notes.exe");
    device.advance(200ms);
    ASSERT_TRUE(ScreenOn(device));

    EXPECT_EQ(device.waitExit(device.run(u"\\Windows\\nsturnoff.exe")), 0u);
    EXPECT_FALSE(ScreenOn(device));
    EXPECT_TRUE(device.isRunning(notes));   // off is not a reset
    device.tap(120, 160);
    EXPECT_TRUE(ScreenOn(device));

    device.waitExit(device.run(u"\\Windows\\nsturnoff.exe"));
    ASSERT_FALSE(ScreenOn(device));
    device.keyPress('A');
    EXPECT_TRUE(ScreenOn(device));

    // The power key turns it off, and a second press on again.
    device.keyPress(kVkOff);
    EXPECT_FALSE(ScreenOn(device));
    device.keyPress(kVkOff);
    EXPECT_TRUE(ScreenOn(device));
}
