// dknob's settings on a device: the stored record, what start-up makes of it, and the
// auto-start shortcut.
#include "dknob_device.h"

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace product;

namespace {

// Exercises the settings code inside the device by running a small probe program there, which does
// one operation named on its command line and exits. The tests wait for that exit, then compare
// what it left in the registry or in the device's file system. Only the start-up test runs dknob
// itself, storing the record first and then looking at its windows. Each test makes its own
// device, so no state passes between tests.
const std::u16string kProbe = u"\\Tests\\dkprobe.exe";
const std::u16string kProbeKey = u"HKEY_CURRENT_USER\\Software\\DKProbe";
// In record order: smart button action, battery shown, hold delay, keep task bar shown, task bar
// mode, show task bar on start.
const std::array<int32_t, 6> kDefaults = {0, 0, 400, 1, 2, 0};

// Loads in a fresh process, so the fields come from the stored value and not from memory left by a
// save. A field the probe did not report reads as 0xDEAD, 57005, which matches no expected record.
std::array<int32_t, 6> LoadedByTheProgram(DknobDevice& d)
{
    EXPECT_EQ(d.device.waitExit(d.device.run(kProbe, u"load")), 0u);
    std::array<int32_t, 6> fields{};
    const char16_t* names[] = {u"Field0", u"Field1", u"Field2", u"Field3", u"Field4", u"Field5"};
    for (int i = 0; i < 6; ++i)
        fields[size_t(i)] = int32_t(d.device.regDword(kProbeKey, names[i]).value_or(0xDEAD));
    return fields;
}

TEST(Settings, ACleanDeviceHasTheDefaults)
{
    DknobDevice d;
    EXPECT_EQ(LoadedByTheProgram(d), kDefaults);
}

TEST(Settings, TheRecordRoundTripsThroughTheRegistryAsTwentyFourLittleEndianBytes)
{
    DknobDevice d;
    // -3 and 70000 show that fields are stored as full signed 32-bit numbers and not clamped:
    // 70000 is 0x11170, stored as 70 11 01 00.
    EXPECT_EQ(d.device.waitExit(d.device.run(kProbe, u"save 1 1 1500 0 -3 70000")), 0u);
    auto stored = d.device.regBinary(kProgramKey, u"Settings");
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, SettingsBytes({1, 1, 1500, 0, -3, 70000}));
    EXPECT_EQ(LoadedByTheProgram(d), (std::array<int32_t, 6>{1, 1, 1500, 0, -3, 70000}));
}

TEST(Settings, AValueOfAnotherTypeOrSizeIsIgnoredAsAWhole)
{
    DknobDevice d;
    // Differs from the defaults in all six fields, so even one field taken from a rejected value
    // would show.
    std::vector<uint8_t> record = SettingsBytes({1, 1, 900, 0, 0, 1});
    std::vector<uint8_t> longer = record;
    longer.insert(longer.end(), {1, 0, 0, 0});
    std::vector<uint8_t> shorter(record.begin(), record.begin() + 20);
    std::vector<uint8_t> text = {'1', 0, 0, 0};
    struct Case { const char* what; uint32_t type; std::vector<uint8_t> bytes; };
    const Case cases[] = {
        {"REG_DWORD", 4, {1, 0, 0, 0}},
        {"REG_DWORD of 24 bytes", 4, record},
        {"REG_SZ", 1, text},
        {"28 bytes", 3, longer},
        {"20 bytes", 3, shorter},
    };
    for (const Case& c : cases) {
        // The cases separate the two conditions: 24 bytes under the wrong type, then the right
        // type with 4 bytes too many or too few.
        SCOPED_TRACE(c.what);
        d.storeSettingsValue(c.type, c.bytes);
        EXPECT_EQ(LoadedByTheProgram(d), kDefaults);
    }
}

TEST(Settings, StartUpShowsAndHidesWhatTheRecordSays)
{
    struct Case { int32_t battery, mode, showOnStart; };
    const Case cases[] = {{1, 0, 1}, {0, 2, 1}, {1, 4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "battery " << c.battery << " mode " << c.mode
                                        << " shown " << c.showOnStart);
        DknobDevice d;
        d.storeSettings({0, c.battery, 400, 1, c.mode, c.showOnStart});
        d.start();
        Overlay o = d.overlay();
        EXPECT_EQ(o.bar.visible, c.showOnStart != 0);
        EXPECT_EQ(o.bar.enabled, c.showOnStart != 0);
        EXPECT_EQ(o.battery.visible, c.battery != 0);
        EXPECT_EQ(o.battery.enabled, c.battery != 0);
        EXPECT_TRUE(o.button.visible);
        // The mode decides the room left at the right (the desktop is in front).
        int reserve = c.mode == 0 ? 0 : 21 * (c.mode - 1) + 38;
        // The three cases give 240 - 58 - 0 = 182, 240 - 58 - 59 = 123 and 240 - 58 - 101 = 81.
        // The last bar is hidden, yet its width must be right as well.
        EXPECT_EQ(o.bar.rect.right - o.bar.rect.left, 240 - 58 - reserve);
    }
}

// Binary mode keeps the bytes exact. A file that cannot be opened reads as an empty string.
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(AutoStart, OneQuotedShortcutHoweverOftenItIsSwitchedOn)
{
    DknobDevice d;
    namespace fs = std::filesystem;
    // Run from a folder with a space in its path, as the program is.
    fs::path folder = fs::path(d.device.dir()) / "fs" / "Program Files" / "Deft Knob";
    fs::copy_file(fs::path(d.device.dir()) / "fs" / "Tests" / "dkprobe.exe",
                  folder / "dkprobe.exe");
    const std::u16string probe = u"\\Program Files\\Deft Knob\\dkprobe.exe";
    fs::path startup = fs::path(d.device.dir()) / "fs" / "Windows" / "StartUp";
    fs::path shortcut = startup / "Deft Knob.lnk";

    EXPECT_EQ(d.device.waitExit(d.device.run(probe, u"autostart 0")), 0u);   // none: nothing
    EXPECT_EQ(d.device.regDword(kProbeKey, u"ShortcutExists"), 0u);
    EXPECT_FALSE(fs::exists(shortcut));

    // The second round finds the shortcut already there and must still report it, without adding
    // another.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(d.device.waitExit(d.device.run(probe, u"autostart 1")), 0u);
        EXPECT_EQ(d.device.regDword(kProbeKey, u"ShortcutExists"), 1u);
    }
    size_t shortcuts = 0;
    for (const auto& entry : fs::directory_iterator(startup))
        shortcuts += entry.path().extension() == ".lnk";
    EXPECT_EQ(shortcuts, 1u);
    // The number counts the characters after the #, quotes included: 36 for the path and 2 quotes
    // make 38. The quotes keep the path with its spaces in one piece.
    EXPECT_EQ(ReadFile(shortcut), "38#\"\\Program Files\\Deft Knob\\dkprobe.exe\"");

    // An existing shortcut is left as it is, whatever it points at.
    std::ofstream(shortcut, std::ios::binary) << "20#\"\\Windows\\notes.exe\"";
    // The stream above was a temporary, closed at the end of its statement, so the bytes are on
    // disk before the probe starts.
    EXPECT_EQ(d.device.waitExit(d.device.run(probe, u"autostart 1")), 0u);
    EXPECT_EQ(ReadFile(shortcut), "20#\"\\Windows\\notes.exe\"");

    // Switching off removes the file by its name, even though it now points at another program.
    EXPECT_EQ(d.device.waitExit(d.device.run(probe, u"autostart 0")), 0u);
    EXPECT_EQ(d.device.regDword(kProbeKey, u"ShortcutExists"), 0u);
    EXPECT_FALSE(fs::exists(shortcut));
}

}  // namespace
