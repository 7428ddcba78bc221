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

// A program's registry reads are answered from what it read before while the key has not
// changed; a write by another process is seen at the very next read, through a new handle and
// through one held open, and so is the key's deletion and its return.
TEST(Registry, AProgramsReadsSeeAnotherProcesssWritesAtTheNextRead)
{
    TestDevice device;
    const std::u16string shared = u"HKEY_CURRENT_USER\\Software\\ReadsShared";
    const std::u16string report = u"HKEY_CURRENT_USER\\Software\\Probe";
    device.run(u"\\Tests\\probe.exe", u"window Reader");
    device.settle();
    const std::u16string title = u"Reader";
    const uint32_t reader = device.findWindow(u"ProbeWindow", &title);
    ASSERT_NE(reader, 0u);
    auto read = [&] {
        device.post(reader, 0x0400 + 20, 1);
        device.settle();
    };
    const uint32_t kNotFound = 0xF0000000 | 2, kDeleted = 0xF0000000 | 1018;

    read();
    EXPECT_EQ(device.regDword(report, u"ReadOpen"), 2u);   // no key yet
    device.regSetDword(shared, u"V", 1);
    read();
    EXPECT_EQ(device.regDword(report, u"ReadOpen"), 0u);
    EXPECT_EQ(device.regDword(report, u"ReadValue"), 1u);
    EXPECT_EQ(device.regDword(report, u"ReadHeld"), 1u);
    read();   // nothing changed: the same answers
    EXPECT_EQ(device.regDword(report, u"ReadValue"), 1u);

    device.regSetDword(shared, u"V", 2);
    read();
    EXPECT_EQ(device.regDword(report, u"ReadValue"), 2u);
    EXPECT_EQ(device.regDword(report, u"ReadHeld"), 2u);
    EXPECT_EQ(device.regString(report, u"ReadFirstName"), u"V");

    device.regSetDword(shared, u"W", 3);   // another value of the key
    const std::u16string v = u"V";
    ASSERT_TRUE(device.control().regDelete(shared, &v).ok);
    read();
    EXPECT_EQ(device.regDword(report, u"ReadValue"), kNotFound);
    EXPECT_EQ(device.regDword(report, u"ReadHeld"), kNotFound);
    EXPECT_EQ(device.regString(report, u"ReadFirstName"), u"W");

    ASSERT_TRUE(device.control().regDelete(shared, nullptr).ok);
    read();
    EXPECT_EQ(device.regDword(report, u"ReadOpen"), 2u);
    EXPECT_EQ(device.regDword(report, u"ReadHeld"), kDeleted);
    device.regSetDword(shared, u"V", 4);   // a new key of the same name
    read();
    EXPECT_EQ(device.regDword(report, u"ReadValue"), 4u);
    EXPECT_EQ(device.regDword(report, u"ReadHeld"), kDeleted);
}
