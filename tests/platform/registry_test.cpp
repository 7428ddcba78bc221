// The registry API in a device program, and the registry across a restart of the device.
#include "harness.h"

#include <gtest/gtest.h>

using namespace harness;

TEST(Registry, ApiSemanticsHoldAndValuesSurviveARestart)
{
    TestDevice device;
    device.waitExit(device.run(u"\\Tests\\probe.exe", u"registry"));
    const std::u16string report = u"HKEY_CURRENT_USER\\Software\\Probe";
    // Created new, ERROR_MORE_DATA with the size, size-only query, types and bytes kept,
    // short name buffer, recursive delete.
    EXPECT_EQ(device.regDword(report, u"Registry"), 63u);
    device.restart();
    EXPECT_EQ(device.regDword(report, u"Kept"), 0x5EEDu);
    EXPECT_EQ(device.regDword(u"HKEY_CURRENT_USER\\SOFTWARE\\probe", u"KEPT"), 0x5EEDu);
}

TEST(Registry, ABrokenRegistryFileIsKeptAsideAndTheDeviceStillBoots)
{
    TestDevice device;
    std::string dir = device.dir();
    device.shutdown();
    {
        FILE* f = fopen((dir + "/registry.reg").c_str(), "w");
        fputs("REGEDIT4\n\n[HKEY_CURRENT_USER\\X]\n\"broken\n", f);
        fclose(f);
    }
    device.restart();
    device.regSetDword(u"HKEY_CURRENT_USER\\Y", u"Z", 1);
    device.shutdown();
    FILE* kept = fopen((dir + "/registry.reg.bad-1").c_str(), "r");
    ASSERT_NE(kept, nullptr);
    char line[64] = {};
    fgets(line, sizeof line, kept);
    fclose(kept);
    EXPECT_STREQ(line, "REGEDIT4\n");
}
