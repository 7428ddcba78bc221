// Soft reset: a program calls KernelIoControl(IOCTL_HAL_REBOOT); every process ends, the shell
// boots again and starts the StartUp folder's programs; files and the registry survive.
#include "harness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using harness::TestDevice;
using namespace std::chrono_literals;

const std::u16string kResetKey = u"HKEY_CURRENT_USER\\Software\\InstallerTest\\Reset";

uint32_t ShellPid(TestDevice& device)
{
    control::WindowList list = device.windows();
    const control::WindowInfo* desktop = list.desktop ? list.find(list.desktop) : nullptr;
    return desktop ? desktop->record.pid : 0;
}

// Waits, in device time, for a shell other than `old` to have its desktop up.
uint32_t WaitForNewShell(TestDevice& device, uint32_t old)
{
    for (int i = 0; i < 100; ++i) {
        uint32_t pid = ShellPid(device);
        if (pid && pid != old) return pid;
        device.advance(100ms);
    }
    return 0;
}

TEST(SoftReset, ProcessesEndTheShellComesBackStartUpProgramsStartAgainTheRegistryHolds)
{
    TestDevice device;
    // A shortcut in StartUp, as CE's shell reads them: the target's length, '#', the target.
    std::string target = "\\Tests\\startmark.exe";
    std::ofstream(std::filesystem::path(device.dir()) / "fs/Windows/StartUp/startmark.lnk")
        << target.size() << "#" << target;
    device.restart();  // the boot's shell starts it
    device.advance(500ms);
    ASSERT_EQ(device.regDword(kResetKey, u"Runs"), 1u)
        << "the shell did not start the StartUp program at boot";
    uint32_t firstMark = device.regDword(kResetKey, u"Pid").value_or(0);
    ASSERT_TRUE(device.isRunning(firstMark));
    device.regSetString(kResetKey, u"Kept", u"across the reset");
    uint32_t shell = ShellPid(device);
    ASSERT_NE(shell, 0u);

    uint32_t resetter = device.run(u"\\Tests\\softreset.exe");
    uint32_t newShell = WaitForNewShell(device, shell);
    ASSERT_NE(newShell, 0u) << "no shell came back after the reset";
    device.advance(500ms);

    EXPECT_FALSE(device.isRunning(shell));
    EXPECT_FALSE(device.isRunning(firstMark));
    EXPECT_FALSE(device.isRunning(resetter));
    EXPECT_EQ(device.regDword(kResetKey, u"Runs"), 2u) << "the StartUp program did not start again";
    uint32_t secondMark = device.regDword(kResetKey, u"Pid").value_or(0);
    EXPECT_NE(secondMark, firstMark);
    EXPECT_TRUE(device.isRunning(secondMark));
    EXPECT_EQ(device.regString(kResetKey, u"Kept"), u"across the reset");
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(device.dir()) /
                                        "fs/Windows/StartUp/startmark.lnk"));
}

}  // namespace
