// The shell on a booted device: the taskbar and the desktop, the tap at the taskbar's right
// end, and the StartUp folder. Devices run in virtual time.
#include "harness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

using namespace std::chrono_literals;
using harness::TestDevice;

constexpr uint32_t kWmLButtonDown = 0x0201, kWmLButtonUp = 0x0202, kWmClose = 0x0010;
constexpr uint32_t kWsExTopmost = 0x00000008, kWsExNoActivate = 0x08000000;
constexpr uint8_t kVkControl = 0x11;

const std::u16string kNotes = u"\\Windows\\notes.exe";

uint64_t Point(int x, int y) { return uint64_t(uint16_t(x)) | (uint64_t(uint16_t(y)) << 16); }

struct Screen {
    const char* profile;
    int width, height, scale;
};
const Screen kScreens[] = {{"wm6", 240, 320, 1}, {"wm6-vga", 480, 640, 2}, {"ppc2003", 240, 320, 1}};

class ShellScenario : public testing::Test {
protected:
    TestDevice device;

    uint32_t taskBar() { return device.findWindow(u"HHTaskBar"); }
    int width() { return device.window(taskBar()).window.right; }

    // A program started and brought in front, its window found.
    uint32_t startNotes(const std::u16string& args = u"")
    {
        uint32_t pid = device.run(kNotes, args);
        device.advance(100ms);
        return pid;
    }
    uint32_t windowOf(uint32_t pid)
    {
        for (const auto& w : device.windows().windows)
            if (w.record.pid == pid && w.depth == 0) return w.record.hwnd;
        return 0;
    }
    void tapCorner()
    {
        device.tap(width() - 13, 13);
        device.advance(100ms);
    }
};

TEST(ShellBoot, TaskBarAndDesktopTakeTheirPlacesOnEveryScreen)
{
    for (const Screen& s : kScreens) {
        SCOPED_TRACE(s.profile);
        TestDevice device(s.profile);
        uint32_t bar = device.findWindow(u"HHTaskBar");
        ASSERT_NE(bar, 0u);
        proto::WindowRecord r = device.window(bar);
        EXPECT_EQ(r.window.left, 0);
        EXPECT_EQ(r.window.top, 0);
        EXPECT_EQ(r.window.right, s.width);
        EXPECT_EQ(r.window.bottom, 26 * s.scale);
        EXPECT_TRUE(r.visible);
        EXPECT_EQ(r.exStyle & (kWsExTopmost | kWsExNoActivate), kWsExTopmost | kWsExNoActivate);

        std::u16string title = u"Desktop";
        uint32_t desktop = device.findWindow(u"DesktopExplorerWindow", &title);
        ASSERT_NE(desktop, 0u);
        proto::WindowRecord d = device.window(desktop);
        EXPECT_EQ(d.window.top, 26 * s.scale);
        EXPECT_EQ(d.window.right, s.width);
        EXPECT_EQ(d.window.bottom, s.height);
        control::WindowList list = device.windows();
        EXPECT_EQ(list.desktop, desktop);
        EXPECT_EQ(list.foreground, desktop);
    }
}

TEST_F(ShellScenario, CornerTapSendsTheProgramInFrontBehindTheOthers)
{
    uint32_t first = startNotes();
    uint32_t second = startNotes();
    ASSERT_EQ(device.foreground(), windowOf(second));

    tapCorner();
    EXPECT_TRUE(device.isRunning(second));
    EXPECT_EQ(device.foreground(), windowOf(first));

    tapCorner();
    EXPECT_EQ(device.foreground(), windowOf(second));
}

TEST_F(ShellScenario, CornerTapOnTheLastProgramShowsTheDesktop)
{
    uint32_t notes = startNotes();
    tapCorner();
    EXPECT_TRUE(device.isRunning(notes));
    EXPECT_EQ(device.foreground(), device.windows().desktop);
    // The desktop itself is never sent away.
    tapCorner();
    EXPECT_EQ(device.foreground(), device.windows().desktop);
}

TEST_F(ShellScenario, CornerTapAnswersOkForAWindowWithTheCaptionOkButton)
{
    uint32_t notes = startNotes(u"-okbutton -exitcode 7");
    tapCorner();
    EXPECT_EQ(device.waitExit(notes), 7u);
}

TEST(ShellCorner, TappedByMessagesThirteenPixelsFromTheCornerAtEveryScale)
{
    // A program may tap the corner by sending the button messages to the taskbar itself.
    for (const char* profile : {"wm6", "wm6-vga"}) {
        SCOPED_TRACE(profile);
        TestDevice vga(profile);
        uint32_t notes = vga.run(kNotes, u"-okbutton -exitcode 9");
        vga.advance(100ms);
        uint32_t bar = vga.findWindow(u"HHTaskBar");
        int x = vga.window(bar).window.right - 13;
        vga.post(bar, kWmLButtonDown, 1, Point(x, 13));
        vga.post(bar, kWmLButtonUp, 0, Point(x, 13));
        EXPECT_EQ(vga.waitExit(notes), 9u);
    }
}

TEST_F(ShellScenario, APressThatLeavesTheCornerDoesNothing)
{
    uint32_t notes = startNotes();
    uint32_t window = windowOf(notes);
    device.down(width() - 13, 13);
    device.move(width() / 2, 13);
    device.up(width() / 2, 13);
    device.advance(100ms);
    EXPECT_EQ(device.foreground(), window);

    // Taps elsewhere on the taskbar leave the program in front too (the taskbar never takes
    // the foreground).
    device.tap(width() / 2, 13);
    device.tap(5, 13);
    device.advance(100ms);
    EXPECT_EQ(device.foreground(), window);
}

TEST(ShellStartUp, LaunchesShortcutsAndProgramsOfTheStartUpFolderAtBoot)
{
    TestDevice device;
    std::string startUp = device.dir() + "/fs/Windows/StartUp";
    std::ofstream(startUp + "/Notes.lnk") << "32#\"\\Windows\\notes.exe\" -exitcode 5";
    std::ofstream(startUp + "/readme.txt") << "not a program";
    std::ofstream(startUp + "/broken.lnk") << "no count here";
    std::filesystem::copy_file(device.dir() + "/fs/Windows/notes.exe", startUp + "/direct.exe");
    device.restart();
    device.advance(200ms);

    std::vector<proto::ProcessRecord> started;
    for (const auto& p : device.control().processes())
        if (p.state != proto::kProcessExited && p.image != u"\\Windows\\shell32.exe")
            started.push_back(p);
    ASSERT_EQ(started.size(), 2u);
    uint32_t viaShortcut = 0;
    for (const auto& p : started)
        if (p.commandLine == u"-exitcode 5") viaShortcut = p.pid;
    ASSERT_NE(viaShortcut, 0u);
    for (const auto& w : device.windows().windows)
        if (w.record.pid == viaShortcut && w.depth == 0) device.post(w.record.hwnd, kWmClose);
    EXPECT_EQ(device.waitExit(viaShortcut), 5u);
}

struct IconCase {
    const char* what;
    std::u16string path;
    uint32_t flags;
    uint32_t result;
    uint32_t size;
    uint32_t pixel;   // 0x00BBGGRR at a quarter of the icon's size
};

constexpr uint32_t kSmall = 0x101, kLarge = 0x100;   // SHGFI_ICON with and without SMALLICON
constexpr uint32_t kNotesSheet = 0x006EE6FF;          // the yellow of Notes' page
constexpr uint32_t kFlagRed = 0x001E3CE6;             // the start flag's first pane

TEST(ShellFileInfo, IconsOfProgramsAndShortcuts)
{
    TestDevice device;
    std::string fs = device.dir() + "/fs";
    std::ofstream(fs + "/Windows/Start Menu/Programs/Notes.lnk") << "20#\"\\Windows\\notes.exe\"";
    std::ofstream(fs + "/Windows/flag.lnk") << "20#\"\\Windows\\notes.exe\"?\\Windows\\shell32.exe,-101";
    std::ofstream(fs + "/Windows/first.lnk") << "18#\\Windows\\notes.exe?shell32.exe,0";
    std::ofstream(fs + "/Windows/chain.lnk") << "40#\"\\Windows\\Start Menu\\Programs\\Notes.lnk\"";
    std::ofstream(fs + "/Windows/loop1.lnk") << "20#\\Windows\\loop2.lnk";
    std::ofstream(fs + "/Windows/loop2.lnk") << "20#\\Windows\\loop1.lnk";
    std::ofstream(fs + "/Windows/gone.lnk") << "20#\\Windows\\missing.exe";
    std::ofstream(fs + "/My Documents/note.txt") << "text";

    const IconCase cases[] = {
        {"small icon of a program", u"\\Windows\\notes.exe", kSmall, 1, 16, kNotesSheet},
        {"large icon of a program", u"\\Windows\\notes.exe", kLarge, 1, 32, kNotesSheet},
        {"shortcut: its target's icon", u"\\Windows\\Start Menu\\Programs\\Notes.lnk", kSmall, 1,
         16, kNotesSheet},
        {"shortcut naming an icon id", u"\\Windows\\flag.lnk", kSmall, 1, 16, kFlagRed},
        {"shortcut naming an icon index", u"\\Windows\\first.lnk", kSmall, 1, 16, kFlagRed},
        {"shortcut to a shortcut", u"\\Windows\\chain.lnk", kSmall, 1, 16, kNotesSheet},
        {"shortcuts in a loop", u"\\Windows\\loop1.lnk", kSmall, 0, 0, 0},
        {"shortcut to a missing program", u"\\Windows\\gone.lnk", kSmall, 0, 0, 0},
        {"missing file", u"\\Windows\\nothing.exe", kSmall, 0, 0, 0},
        {"a document", u"\\My Documents\\note.txt", kSmall, 0, 0, 0},
    };
    const std::u16string report = u"HKEY_CURRENT_USER\\Software\\ShellProbe";
    for (const IconCase& c : cases) {
        SCOPED_TRACE(c.what);
        char flags[16];
        snprintf(flags, sizeof flags, "%x ", c.flags);
        std::u16string args(flags, flags + strlen(flags));
        EXPECT_EQ(device.waitExit(device.run(u"\\Tests\\shellprobe.exe", args + c.path)), c.result);
        if (!c.result) continue;
        EXPECT_EQ(device.regDword(report, u"Width"), c.size);
        EXPECT_EQ(device.regDword(report, u"Height"), c.size);
        EXPECT_EQ(device.regDword(report, u"Pixel"), c.pixel);
    }

    EXPECT_EQ(device.waitExit(device.run(u"\\Tests\\shellprobe.exe",
                                         u"200 \\Windows\\Start Menu\\Programs\\Notes.lnk")), 1u);
    EXPECT_EQ(device.regString(report, u"DisplayName"), u"Notes");
}

TEST(ShellFileInfo, SmallIconsFollowTheScreensDensity)
{
    TestDevice device("wm6-vga");
    EXPECT_EQ(device.waitExit(device.run(u"\\Tests\\shellprobe.exe", u"101 \\Windows\\notes.exe")), 1u);
    EXPECT_EQ(device.regDword(u"HKEY_CURRENT_USER\\Software\\ShellProbe", u"Width"), 32u);
}

TEST_F(ShellScenario, NotesQuitsOnCtrlQWithExitCodeZero)
{
    uint32_t notes = startNotes(u"-exitcode 3");
    device.key(kVkControl, true);
    device.keyPress('Q');
    device.key(kVkControl, false);
    EXPECT_EQ(device.waitExit(notes), 0u);
}

}  // namespace
