// Sent and posted messages between processes.
#include "harness.h"

#include <gtest/gtest.h>

using namespace harness;

namespace {

const std::u16string kProbe = u"\\Tests\\probe.exe";
const std::u16string kReport = u"HKEY_CURRENT_USER\\Software\\Probe";

}  // namespace

TEST(Messages, CopyDataArrivesIntactAcrossProcesses)
{
    TestDevice device;
    device.run(kProbe, u"window Receiver");
    EXPECT_EQ(device.waitExit(device.run(kProbe, u"copydata Receiver")), 77u);
    EXPECT_EQ(device.regDword(kReport, u"CopyTag"), 0xC0DEu);
    EXPECT_EQ(device.regDword(kReport, u"CopySize"), 12u);
    std::vector<uint8_t> expected{'h', 'e', 'l', 'l', 'o', 0, 'w', 'o', 'r', 'l', 'd', 0};
    EXPECT_EQ(device.regBinary(kReport, u"CopyBytes"), expected);
}

TEST(Messages, NestedSendsBetweenTwoProcessesDoNotDeadlock)
{
    TestDevice device;
    device.run(kProbe, u"window Ponger");
    device.waitExit(device.run(kProbe, u"ping Ponger"));
    // The ponger answered 21 * 2 from the pinger's window, plus 1000.
    EXPECT_EQ(device.regDword(kReport, u"PingResult"), 1042u);
}

TEST(Messages, SendToAProcessKilledMidCallReturns)
{
    TestDevice device;
    uint32_t target = device.run(kProbe, u"window Hanger");
    uint32_t sender = device.run(kProbe, u"hangsend Hanger");
    device.advance(100ms);
    EXPECT_EQ(device.regDword(kReport, u"Sending"), 1u);
    EXPECT_TRUE(device.isRunning(sender));   // still waiting for the hung window
    device.kill(target);
    EXPECT_EQ(device.waitExit(sender), 9u);
    EXPECT_EQ(device.regDword(kReport, u"SendReturned"), 1u);
}

TEST(Messages, RegisteredNamesGiveEveryProgramTheSameNumber)
{
    TestDevice device;
    const std::u16string probe = u"\\Tests\\probe.exe";
    const std::u16string report = u"HKEY_CURRENT_USER\\Software\\Probe";
    EXPECT_EQ(device.waitExit(device.run(probe, u"names Probe.Shared.Message")), 0u);
    const auto first = device.regDword(report, u"Registered");
    ASSERT_TRUE(first);
    EXPECT_GE(*first, 0xC000u);
    EXPECT_LE(*first, 0xFFFFu);
    // Same number in another program, whatever the case; empty and overlong names fail.
    EXPECT_EQ(device.waitExit(device.run(probe, u"names probe.shared.MESSAGE")), 0u);
    EXPECT_EQ(device.regDword(report, u"Registered"), first);
    EXPECT_EQ(device.regDword(report, u"Names"), 15u);
}

// The work area (SystemParametersInfo SPI_GETWORKAREA) is the screen below the shell's taskbar and
// follows a turn, as the screen's metrics do, already when a window hears of the turn; a program
// that keeps a strip of the screen for itself keeps it through a turn.
TEST(DisplaySettings, TheWorkAreaAndTheScreensMetricsFollowATurn)
{
    struct Case {
        const char* profile;
        const char16_t* dmdo;
        uint32_t width, height;        // turned
        const char16_t *boot, *turned, *set, *back, *whole;
    };
    const Case kCases[] = {
        {"wm6", u"1", 320, 240, u"0,26,240,320", u"0,26,320,240", u"0,26,320,220",
         u"0,26,240,300", u"0,0,240,320"},
        {"wm6", u"2", 240, 320, u"0,26,240,320", u"0,26,240,320", u"0,26,240,300",
         u"0,26,240,300", u"0,0,240,320"},
        {"wm6-vga", u"4", 640, 480, u"0,52,480,640", u"0,52,640,480", u"0,52,640,460",
         u"0,52,480,620", u"0,0,480,640"},
        {"wm6-landscape", u"1", 240, 320, u"0,26,320,240", u"0,26,240,320", u"0,26,240,300",
         u"0,26,320,220", u"0,0,320,240"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.profile) + " turned to DMDO " + char(c.dmdo[0]));
        TestDevice device(c.profile);
        ASSERT_EQ(device.waitExit(device.run(kProbe, std::u16string(u"workarea ") + c.dmdo)), 0u);
        EXPECT_EQ(device.regString(kReport, u"BootArea"), c.boot);
        EXPECT_EQ(device.regDword(kReport, u"NoRect"), 87u);   // ERROR_INVALID_PARAMETER
        EXPECT_EQ(device.regDword(kReport, u"Turn"), 0u);
        EXPECT_EQ(device.regDword(kReport, u"Width"), c.width);
        EXPECT_EQ(device.regDword(kReport, u"Height"), c.height);
        EXPECT_EQ(device.regString(kReport, u"TurnedArea"), c.turned);
        if (c.dmdo[0] != u'2') {   // a half turn keeps the shape
            EXPECT_EQ(device.regString(kReport, u"HeardArea"), c.turned);
            EXPECT_EQ(device.regDword(kReport, u"HeardWidth"), c.width);
            EXPECT_EQ(device.regDword(kReport, u"HeardHeight"), c.height);
        }
        EXPECT_EQ(device.regDword(kReport, u"Set"), 0u);
        EXPECT_EQ(device.regDword(kReport, u"SettingChange"), 47u);   // SPI_SETWORKAREA
        EXPECT_EQ(device.regString(kReport, u"SetArea"), c.set);
        EXPECT_EQ(device.regDword(kReport, u"Refused"), 87087087u);
        EXPECT_EQ(device.regString(kReport, u"KeptArea"), c.set);
        EXPECT_EQ(device.regString(kReport, u"BackArea"), c.back);
        EXPECT_EQ(device.regString(kReport, u"WholeArea"), c.whole);
        EXPECT_EQ(device.regString(kReport, u"Platform"), u"PocketPC");
        EXPECT_EQ(device.regDword(kReport, u"ShortBuffer"), 122u);   // ERROR_INSUFFICIENT_BUFFER
        EXPECT_EQ(device.regDword(kReport, u"Unknown"), 87u);
    }
}

// A turn gives every full-screen top-level window the turned work area, keeping the room it left
// at the bottom, and it hears WM_SIZE; a window that is not at full-screen position stays put.
TEST(DisplaySettings, ATurnFitsFullScreenWindowsToTheWorkArea)
{
    TestDevice device;
    ASSERT_EQ(device.waitExit(device.run(kProbe, u"fitturn")), 0u);
    struct Case {
        const char16_t *name, *rect;
        uint32_t size;   // 0: no WM_SIZE
    };
    for (const Case& c : {Case{u"Full90", u"0,26,320,214", 320u | (188u << 16)},
                          Case{u"Full0", u"0,26,240,294", 240u | (268u << 16)},
                          Case{u"Popup90", u"20,60,120,140", 0},
                          Case{u"Popup0", u"20,60,120,140", 0}}) {
        SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
        EXPECT_EQ(device.regString(kReport, c.name), c.rect);
        EXPECT_EQ(device.regDword(kReport, std::u16string(u"Size") + c.name), c.size);
    }
}

// A program turns the screen with ChangeDisplaySettingsEx: CDS_TEST reads the angle, the turn
// swaps the screen's sides for every process, and every top-level window hears
// WM_SETTINGCHANGE (SETTINGCHANGE_RESET) and WM_DISPLAYCHANGE with the new size.
TEST(DisplaySettings, AProgramTurnsTheScreenAndEveryWindowHearsOfIt)
{
    struct Case {
        const char16_t* dmdo;
        uint32_t width, height;
    };
    for (const Case& c : {Case{u"1", 320, 240}, Case{u"2", 240, 320}, Case{u"4", 320, 240}}) {
        TestDevice device;
        ASSERT_EQ(device.waitExit(device.run(kProbe, std::u16string(u"rotate ") + c.dmdo)), 0u);
        const uint32_t dmdo = uint32_t(c.dmdo[0] - u'0');
        EXPECT_EQ(device.regDword(kReport, u"Offered"), 1u | 2u | 4u);
        EXPECT_EQ(device.regDword(kReport, u"Before"), 0u);
        EXPECT_EQ(device.regDword(kReport, u"Result"), 0u);   // DISP_CHANGE_SUCCESSFUL
        EXPECT_EQ(device.regDword(kReport, u"After"), dmdo);
        EXPECT_EQ(device.regDword(kReport, u"Width"), c.width);
        EXPECT_EQ(device.regDword(kReport, u"Height"), c.height);
        EXPECT_EQ(device.regDword(kReport, u"SettingChange"), 0x3002u);   // SETTINGCHANGE_RESET
        EXPECT_EQ(device.regDword(kReport, u"DisplayChange"), c.width | (c.height << 16));
        EXPECT_EQ(device.regDword(kReport, u"DisplayWidth"), c.width);
        // The shell's taskbar spans the turned screen.
        device.settle();
        EXPECT_EQ(uint32_t(device.window(device.findWindow(u"HHTaskBar")).window.right), c.width);
        // A mode that is no quarter turn is refused and changes nothing.
        ASSERT_EQ(device.waitExit(device.run(kProbe, u"rotate 3")), 0u);
        EXPECT_EQ(device.regDword(kReport, u"Result"), uint32_t(-2));   // DISP_CHANGE_BADMODE
        EXPECT_EQ(device.regDword(kReport, u"After"), dmdo);
    }
}
