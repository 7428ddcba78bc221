// Processes, named mutexes and the window tree across processes.
#include "harness.h"

#include <gtest/gtest.h>

using namespace harness;

namespace {

const std::u16string kProbe = u"\\Tests\\probe.exe";
const std::u16string kReport = u"HKEY_CURRENT_USER\\Software\\Probe";

}  // namespace

TEST(Processes, SecondInstanceFindsTheFirstByMutexAndWindowAndPostsToIt)
{
    TestDevice device;
    uint32_t listener = device.run(kProbe, u"listen");
    uint32_t knocker = device.run(kProbe, u"knock");
    EXPECT_EQ(device.waitExit(knocker), 7u);
    EXPECT_EQ(device.waitExit(listener), 3u);   // quit when the posted message came
    EXPECT_EQ(device.regDword(kReport, u"Posted"), 42u);
}

TEST(Processes, ExitCodesAndCleanupAfterKill)
{
    TestDevice device;
    EXPECT_EQ(device.waitExit(device.run(kProbe, u"exit 1234567")), 1234567u);

    uint32_t victim = device.run(kProbe, u"window Victim");
    ASSERT_NE(device.findWindow(u"ProbeWindow"), 0u);
    device.kill(victim);
    device.waitExit(victim);
    device.settle();
    EXPECT_EQ(device.findWindow(u"ProbeWindow"), 0u);   // its window went with it
    EXPECT_EQ(device.foregroundTitle(), u"Desktop");
}

TEST(Processes, StaticObjectsAreDestroyedAfterWinMainReturnsWhileTheDeviceStillAnswers)
{
    TestDevice device;
    EXPECT_EQ(device.waitExit(device.run(kProbe, u"statics")), 5u);
    EXPECT_EQ(device.regDword(kReport, u"WitnessDestroyed"), 1u);
    EXPECT_EQ(device.regDword(kReport, u"StaticDestroyed"), 1u);
}

TEST(Processes, OnlyExecutablesInsideTheImageRun)
{
    TestDevice device;
    const char16_t* refused[] = {
        u"\\..\\..\\bin\\sh", u"..\\..\\..\\usr\\bin\\env", u"/bin/sh", u"C:\\Windows\\notes.exe",
        u"\\\\host\\share\\x.exe", u"\\Windows\\..\\..\\x.exe", u"\\Windows\\registry.reg",
        u"\\Windows\\NoSuchProgram.exe", u"\\Windows",
    };
    for (const char16_t* path : refused) {
        uint32_t pid = 0;
        EXPECT_FALSE(device.control().run(path, u"", &pid).ok) << "ran " << pid;
    }
    // CE resolution: a bare name is looked up in \Windows, case-insensitively, ".exe" added.
    uint32_t pid = 0;
    EXPECT_TRUE(device.control().run(u"SHELL32", u"", &pid).ok);
}

// A process handle reads the process's state as it is at each call: running, then ended with
// its exit code and signalled, although the handle was opened while the process ran.
TEST(Processes, AHeldProcessHandleSeesTheProcessEndAtTheNextRead)
{
    TestDevice device;
    device.run(kProbe, u"window Reader");
    const uint32_t target = device.run(kProbe, u"window Target");
    device.settle();
    const std::u16string reader = u"Reader", targetTitle = u"Target";
    const uint32_t readerWindow = device.findWindow(u"ProbeWindow", &reader);
    const uint32_t targetWindow = device.findWindow(u"ProbeWindow", &targetTitle);
    ASSERT_NE(readerWindow, 0u);
    device.post(readerWindow, 0x0400 + 20, 2, target);   // open and hold
    device.post(readerWindow, 0x0400 + 20, 3);           // read
    device.settle();
    EXPECT_EQ(device.regDword(kReport, u"ProcOpen"), 1u);
    EXPECT_EQ(device.regDword(kReport, u"ProcExit"), 259u);   // STILL_ACTIVE
    EXPECT_EQ(device.regString(kReport, u"ProcImage"), u"\\Tests\\probe.exe");
    EXPECT_EQ(device.regDword(kReport, u"ProcWait"), 0x102u);   // WAIT_TIMEOUT

    device.post(targetWindow, 0x0400 + 5, 1);   // quits with 3
    EXPECT_EQ(device.waitExit(target), 3u);
    device.post(readerWindow, 0x0400 + 20, 3);
    device.settle();
    EXPECT_EQ(device.regDword(kReport, u"ProcExit"), 3u);
    EXPECT_EQ(device.regDword(kReport, u"ProcWait"), 0u);   // WAIT_OBJECT_0
    EXPECT_EQ(device.regString(kReport, u"ProcImage"), u"\\Tests\\probe.exe");
}

// Another program's window as a program reads it changes at the next read after each change:
// its title, place, visibility, place in the z-order, being in front, being at all; and the
// keyboard's toggles and the locale's clock.
TEST(Processes, AnotherProgramsWindowReadsChangeAtTheNextRead)
{
    TestDevice device;
    device.run(kProbe, u"window Reader");
    device.run(kProbe, u"window Target");
    device.settle();
    const std::u16string reader = u"Reader", targetTitle = u"Target";
    const uint32_t readerWindow = device.findWindow(u"ProbeWindow", &reader);
    const uint32_t target = device.findWindow(u"ProbeWindow", &targetTitle);
    ASSERT_NE(readerWindow, 0u);
    ASSERT_NE(target, 0u);
    auto change = [&](int what) {
        device.post(target, 0x0400 + 21, what);
        device.settle();
        device.post(readerWindow, 0x0400 + 20, 4, target);
        device.settle();
    };
    auto dword = [&](const char16_t* name) { return device.regDword(kReport, name).value_or(99); };

    change(0);
    EXPECT_EQ(device.regString(kReport, u"WinText"), u"Target");
    EXPECT_EQ(dword(u"WinAlive"), 1u);
    EXPECT_EQ(dword(u"WinVisible"), 1u);
    EXPECT_EQ(dword(u"WinFront"), 1u);
    EXPECT_EQ(dword(u"WinFound"), 0u);
    const uint32_t order = dword(u"WinOrder");
    EXPECT_NE(order, 0xFFFFu);
    EXPECT_EQ(dword(u"CapsToggled"), 0u);

    change(1);
    EXPECT_EQ(device.regString(kReport, u"WinText"), u"Renamed");
    EXPECT_EQ(dword(u"WinFound"), 1u);
    change(2);
    EXPECT_EQ(dword(u"WinLeft"), 10u);
    change(3);
    EXPECT_EQ(dword(u"WinVisible"), 0u);
    EXPECT_EQ(dword(u"WinFront"), 0u);
    const uint32_t clock24 = dword(u"Clock24");
    device.keyPress(0x14);   // VK_CAPITAL
    ASSERT_TRUE(device.control().setLocale(!clock24).ok);
    change(4);
    EXPECT_EQ(dword(u"Clock24"), clock24 ? 0u : 1u);
    EXPECT_EQ(dword(u"WinVisible"), 1u);
    EXPECT_EQ(dword(u"WinFront"), 1u);
    EXPECT_EQ(dword(u"WinOrder"), order);
    EXPECT_EQ(dword(u"CapsToggled"), 1u);
    change(5);
    EXPECT_EQ(dword(u"WinAlive"), 0u);
    EXPECT_EQ(dword(u"WinOrder"), 0xFFFFu);
    EXPECT_EQ(device.regString(kReport, u"WinText"), u"-");
}

// Records of ended processes do not pile up: the device keeps the most recent ones for their
// exit codes, and programs go on starting.
TEST(Processes, RecordsOfEndedProcessesArePrunedToTheMostRecent)
{
    TestDevice device;
    uint32_t last = 0;
    for (int i = 0; i < 100; ++i) {
        last = device.run(u"\\Tests\\probe.exe", u"exit 3");
        EXPECT_EQ(device.waitExit(last), 3u);
    }
    size_t ended = 0;
    for (const proto::ProcessRecord& p : device.control().processes())
        ended += p.state == proto::kProcessExited;
    EXPECT_LE(ended, 65u);
    EXPECT_GE(ended, 60u);
    EXPECT_EQ(device.exitCode(last), 3u);
}
