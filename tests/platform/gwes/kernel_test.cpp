// Kernel services of a device program: locale formats, the process heap, thread-local slots,
// critical sections, the command line, file times and second threads.
#include "harness.h"

#include <gtest/gtest.h>

using namespace harness;

namespace {

const std::u16string kProbe = u"\\Tests\\probe.exe";
const std::u16string kReport = u"HKEY_CURRENT_USER\\Software\\Probe";

}  // namespace

TEST(Kernel, TimeAndDateFormatsFollowTheDeviceClockSetting)
{
    struct Case {
        bool clock24;
        std::u16string time;
        uint32_t needed;   // "1:05:09 PM" or "13:05:09" with its terminator
    };
    for (const Case& c : {Case{false, u"1:05 PM", 11}, Case{true, u"13:05", 9}}) {
        TestDevice device;
        ASSERT_TRUE(device.control().setLocale(c.clock24).ok);
        EXPECT_EQ(device.waitExit(device.run(kProbe, u"formats")), 0u);
        EXPECT_EQ(device.regString(kReport, u"Time"), c.time);
        EXPECT_EQ(device.regString(kReport, u"LongDate"), u"Tuesday, December 22, 2026");
        EXPECT_EQ(device.regString(kReport, u"ShortDate"), u"12/22/26");
        EXPECT_EQ(device.regDword(kReport, u"Needed"), c.needed);
        // A short buffer, an hour 24, February 29 of 2026 and two date kinds at once fail.
        EXPECT_EQ(device.regDword(kReport, u"Errors"), 15u);
    }
}

TEST(Kernel, HeapSlotsCriticalSectionsCommandLineAndZonedFileTimesBehave)
{
    TestDevice device;
    ASSERT_TRUE(device.control().setTime(1766400000000LL, 120).ok);
    EXPECT_EQ(device.waitExit(device.run(kProbe, u"kernel")), 0u);
    EXPECT_EQ(device.regDword(kReport, u"Kernel"), 127u);
}

TEST(Kernel, SecondThreadsAreWaitedForAndShareVirtualTime)
{
    TestDevice device;
    EXPECT_EQ(device.waitExit(device.run(kProbe, u"threads")), 0u);
    EXPECT_EQ(device.regDword(kReport, u"Threads"), 1023u);
}
