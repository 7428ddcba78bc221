// The shell on a booted device: the taskbar and the desktop, the tap at the taskbar's right
// end, and the StartUp folder. Devices run in virtual time.
#include "harness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

namespace {

using namespace std::chrono_literals;
using harness::TestDevice;

// These are the numbers of the Windows messages and style bits. They are spelled out because the
// tests include only the harness, not the Windows headers.
constexpr uint32_t kWmLButtonDown = 0x0201, kWmLButtonUp = 0x0202, kWmClose = 0x0010;
constexpr uint32_t kWsExTopmost = 0x00000008, kWsExNoActivate = 0x08000000;
constexpr uint8_t kVkControl = 0x11;

const std::u16string kNotes = u"\\Windows\\notes.exe";

// Packs a client position as a mouse message's lParam: x in the low 16 bits, y in the next 16. The
// casts to 16 bits keep a negative x from spilling into y. Point(227, 13) gives 0x000D00E3.
uint64_t Point(int x, int y) { return uint64_t(uint16_t(x)) | (uint64_t(uint16_t(y)) << 16); }

// A process's top-level window, or 0.
uint32_t TopWindowOf(TestDevice& device, uint32_t pid)
{
    // A process may own child windows too, so the depth must be 0 to count. With several top-level
    // windows the first in the list's order is returned.
    for (const auto& w : device.windows().windows)
        if (w.record.pid == pid && w.depth == 0) return w.record.hwnd;
    return 0;
}

// The scale is the factor for sizes given in 240-pixel-wide terms: a 26-pixel taskbar is 52 pixels
// high at scale 2.
struct Screen {
    const char* profile;
    int width, height, scale;
};
const Screen kScreens[] = {
    {"wm6", 240, 320, 1},           {"wm6-vga", 480, 640, 2},
    {"wm6-square", 240, 240, 1},    {"wm6-square-vga", 480, 480, 2},
    {"wm6-landscape", 320, 240, 1}, {"wm6-landscape-vga", 640, 480, 2},
    {"ppc2003", 240, 320, 1}};

// Each test gets its own freshly booted device of the default profile, so nothing a test starts or
// changes reaches the next one. The positions tapped are plain pixels of that profile, with no
// scale applied.
class ShellScenario : public testing::Test {
protected:
    TestDevice device;

    uint32_t taskBar() { return device.findWindow(u"HHTaskBar"); }
    // The taskbar starts at x = 0 and spans the screen, so its right edge serves as the screen's
    // width.
    int width() { return device.window(taskBar()).window.right; }

    // A program started and brought in front, its window found.
    uint32_t startNotes(const std::u16string& args = u"")
    {
        // Returns the process, not its window. The 100 ms of virtual time let the program create
        // its window and come to the front, so windowOf() must be called after this and not
        // before.
        uint32_t pid = device.run(kNotes, args);
        device.advance(100ms);
        return pid;
    }
    uint32_t windowOf(uint32_t pid) { return TopWindowOf(device, pid); }
    void tapCorner()
    {
        // 13 is half the taskbar's height of 26, so the tap lands in the middle of a square at the
        // right end: (227, 13) on a screen 240 wide.
        device.tap(width() - 13, 13);
        device.advance(100ms);
    }
};

// Boots a new device for each profile. The ASSERT lines leave the whole test, so a profile without
// a taskbar or desktop keeps the later profiles from being tried, while a failed EXPECT lets them
// run.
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
        // Masking first ignores the other style bits, and comparing with the full mask demands
        // both bits. A plain test for non-zero would pass with just one of them.
        EXPECT_EQ(r.exStyle & (kWsExTopmost | kWsExNoActivate), kWsExTopmost | kWsExNoActivate);

        std::u16string title = u"Desktop";
        uint32_t desktop = device.findWindow(u"DesktopExplorerWindow", &title);
        ASSERT_NE(desktop, 0u);
        proto::WindowRecord d = device.window(desktop);
        // The desktop begins exactly where the taskbar ends, at 26 or 52, so the two neither
        // overlap nor leave a gap.
        EXPECT_EQ(d.window.top, 26 * s.scale);
        EXPECT_EQ(d.window.right, s.width);
        EXPECT_EQ(d.window.bottom, s.height);
        control::WindowList list = device.windows();
        // No program has been started, so the window the list names as the desktop must also be
        // the one in front.
        EXPECT_EQ(list.desktop, desktop);
        EXPECT_EQ(list.foreground, desktop);
    }
}

// The program started last is in front. The first tap puts it behind the other one without ending
// it, and the second tap does the same to that one, which brings the first back: with two programs
// the corner alternates between them.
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
    // With a single program there is no other to bring forward, so the tap uncovers the desktop
    // while the program keeps running behind it.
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
    // The exit code tells the two meanings of the corner apart. Had the tap only sent the window
    // behind, as in the tests above, the program would still be running and no 7 would come back.
    uint32_t notes = startNotes(u"-okbutton -exitcode 7");
    tapCorner();
    EXPECT_EQ(device.waitExit(notes), 7u);
}

TEST(ShellCorner, TappedByMessagesThirteenPixelsFromTheCornerAtEveryScale)
{
    // A program may tap the corner by sending the button messages to the taskbar itself.
    for (const char* profile : {"wm6", "wm6-vga"}) {
        SCOPED_TRACE(profile);
        // Despite its name this device has each profile in turn. The 13 pixels are not scaled: on
        // the 480-wide screen the position is (467, 13), although the taskbar there is 52 pixels
        // high.
        TestDevice vga(profile);
        uint32_t notes = vga.run(kNotes, u"-okbutton -exitcode 9");
        vga.advance(100ms);
        uint32_t bar = vga.findWindow(u"HHTaskBar");
        int x = vga.window(bar).window.right - 13;
        // The taskbar's top left corner is the screen's, so its screen coordinates also serve as
        // the client coordinates a button message carries. The wParam of 1 says the left button is
        // down; on release it is 0.
        vga.post(bar, kWmLButtonDown, 1, Point(x, 13));
        vga.post(bar, kWmLButtonUp, 0, Point(x, 13));
        EXPECT_EQ(vga.waitExit(notes), 9u);
    }
}

TEST_F(ShellScenario, APressThatLeavesTheCornerDoesNothing)
{
    uint32_t notes = startNotes();
    uint32_t window = windowOf(notes);
    // The press starts in the corner at (227, 13) but is released at (120, 13). Releasing outside
    // the corner must cancel it, so a shell that acted on the press alone would fail here.
    device.down(width() - 13, 13);
    device.move(width() / 2, 13);
    device.up(width() / 2, 13);
    device.advance(100ms);
    EXPECT_EQ(device.foreground(), window);

    // Taps elsewhere on the taskbar leave the program in front too (the taskbar never takes
    // the foreground).
    device.tap(width() / 2, 13);
    // The left end is where the Start menu tests tap to open the menu. Here only the foreground is
    // checked, not whether a menu appeared.
    device.tap(5, 13);
    device.advance(100ms);
    EXPECT_EQ(device.foreground(), window);
}

TEST(ShellStartUp, LaunchesShortcutsAndProgramsOfTheStartUpFolderAtBoot)
{
    // The folder is read at boot, and this device has already booted when the files are written,
    // so they take effect only through the restart below.
    TestDevice device;
    std::string startUp = device.dir() + "/fs/Windows/StartUp";
    // A shortcut file is a count, a '#' and the command. The count here is the command's length:
    // 20 for the quoted path, 1 for the space and 11 for "-exitcode 5" make 32.
    std::ofstream(startUp + "/Notes.lnk") << "32#\"\\Windows\\notes.exe\" -exitcode 5";
    std::ofstream(startUp + "/readme.txt") << "not a program";
    std::ofstream(startUp + "/broken.lnk") << "no count here";
    std::filesystem::copy_file(device.dir() + "/fs/Windows/notes.exe", startUp + "/direct.exe");
    device.restart();
    device.advance(200ms);

    // Leaves out the shell itself and whatever has already ended. Exactly two must remain, the
    // shortcut's program and the copied one; a third would mean that the text file or the shortcut
    // without a count had started something.
    std::vector<proto::ProcessRecord> started;
    for (const auto& p : device.control().processes())
        if (p.state != proto::kProcessExited && p.image != u"\\Windows\\shell32.exe")
            started.push_back(p);
    ASSERT_EQ(started.size(), 2u);
    uint32_t viaShortcut = 0;
    // Both programs are copies of Notes, so the arguments are what identifies the one started by
    // the shortcut. The command line holds the arguments alone, without the program's path.
    for (const auto& p : started)
        if (p.commandLine == u"-exitcode 5") viaShortcut = p.pid;
    ASSERT_NE(viaShortcut, 0u);
    // The program ends only when its window is closed, and its exit code of 5 then proves that it
    // acted on the shortcut's arguments.
    device.post(TopWindowOf(device, viaShortcut), kWmClose);
    EXPECT_EQ(device.waitExit(viaShortcut), 5u);
}

// One question to the probe and its expected answer. The result is the probe's exit code, and
// where it is 0 the size and pixel are not looked at.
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
    // What follows the '?' names the icon's file and number and lies outside the count: 20 covers
    // just the quoted path. A negative number is a resource id, and one from 0 up is an index, as
    // in the next shortcut.
    std::ofstream(fs + "/Windows/flag.lnk")
        << "20#\"\\Windows\\notes.exe\"?\\Windows\\shell32.exe,-101";
    std::ofstream(fs + "/Windows/first.lnk") << "18#\\Windows\\notes.exe?shell32.exe,0";
    std::ofstream(fs + "/Windows/chain.lnk") << "40#\"\\Windows\\Start Menu\\Programs\\Notes.lnk\"";
    // These two point at each other. Following them must end in a failure, since a shell that kept
    // resolving would never let the probe exit.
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
        // The probe reads its flags as hexadecimal and takes the rest of the line as the path, so
        // kSmall becomes "101 " with a space to part the two. Paths with spaces need no quotes.
        snprintf(flags, sizeof flags, "%x ", c.flags);
        std::u16string args(flags, flags + strlen(flags));
        EXPECT_EQ(device.waitExit(device.run(u"\\Tests\\shellprobe.exe", args + c.path)), c.result);
        // The probe writes the icon's values only on success, and the key outlives each run. After
        // a failure it would still hold the previous case's numbers, so they must not be read.
        if (!c.result) continue;
        EXPECT_EQ(device.regDword(report, u"Width"), c.size);
        EXPECT_EQ(device.regDword(report, u"Height"), c.size);
        // The probe samples at a quarter of the size: (4, 4) in a 16-pixel icon and (8, 8) in a
        // 32-pixel one, so one expected colour serves both sizes of the same picture.
        EXPECT_EQ(device.regDword(report, u"Pixel"), c.pixel);
    }

    // Flag 200 asks for the display name without an icon. The name comes back without the folder
    // and without the .lnk extension.
    EXPECT_EQ(device.waitExit(device.run(u"\\Tests\\shellprobe.exe",
                                         u"200 \\Windows\\Start Menu\\Programs\\Notes.lnk")), 1u);
    EXPECT_EQ(device.regString(report, u"DisplayName"), u"Notes");
}

// A program with no icon is asked about again and again (a task list does so at every refresh):
// whatever another process does to its file or folders shows at the next call. The file and the
// folders carry times an hour old, as installed files do, so that nothing looks just changed.
TEST(ShellFileInfo, AnImageWithoutAnIconShowsTheIconOfWhatReplacesIt)
{
    namespace fsys = std::filesystem;
    // One change to the file system and the path to ask for. The action is a plain function
    // pointer, so the lambdas below cannot capture anything.
    struct Change {
        const char* what;
        void (*apply)(const std::string& fs);
        const char16_t* path = u"\\Apps\\plain.exe";
    };
    // Static so that the lambdas can use it without capturing it.
    static const std::string kNotesFile = "/Windows/notes.exe";
    const Change changes[] = {
        {"nothing changes", [](const std::string&) {}},
        {"written over in place",
         [](const std::string& fs) {
             // Keeps the file's name and its place in the folder; only its contents and time
             // change.
             fsys::copy_file(fs + kNotesFile, fs + "/Apps/plain.exe",
                             fsys::copy_options::overwrite_existing);
         }},
        {"replaced by a rename",
         [](const std::string& fs) {
             // The new file is finished under another name first and then takes over the old name
             // in one step, so the path leads to a different file.
             fsys::copy_file(fs + kNotesFile, fs + "/Apps/new.tmp");
             fsys::rename(fs + "/Apps/new.tmp", fs + "/Apps/plain.exe");
         }},
        {"its folder replaced",
         [](const std::string& fs) {
             // The old file survives untouched under /Old. What changes is the folder that the
             // path leads through.
             fsys::rename(fs + "/Apps", fs + "/Old");
             fsys::create_directory(fs + "/Apps");
             fsys::copy_file(fs + kNotesFile, fs + "/Apps/plain.exe");
         }},
        {"a file of another case comes first",
         [](const std::string& fs) {
             // The exact name asked for no longer exists, so the file is found only by a match
             // that ignores case.
             fsys::remove(fs + "/Apps/plain.exe");
             fsys::copy_file(fs + kNotesFile, fs + "/Apps/Plain.exe");
         }},
        // Asked in another case, the name is found by a scan of each folder, where a new name
        // that sorts first takes its place.
        {"asked in another case, a name that sorts first joins it",
         [](const std::string& fs) { fsys::copy_file(fs + kNotesFile, fs + "/Apps/Plain.exe"); },
         u"\\APPS\\PLAIN.EXE"},
    };
    const std::u16string report = u"HKEY_CURRENT_USER\\Software\\ShellProbe";
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        TestDevice device;
        const std::string fs = device.dir() + "/fs";
        fsys::create_directory(fs + "/Apps");
        std::ofstream(fs + "/Apps/plain.exe") << "not an image";
        const auto old = fsys::file_time_type::clock::now() - std::chrono::hours(1);
        // Done after the file and folder are made, because creating an entry updates the time of
        // the folder that holds it. The empty string stands for the root of the device's files.
        for (const char* p : {"/Apps/plain.exe", "/Apps", ""}) fsys::last_write_time(fs + p, old);

        const uint32_t probe = device.run(u"\\Tests\\shellprobe.exe", u"again 101 " + std::u16string(c.path));
        // Gives the probe up to 100 steps of 100 ms. It sets Waiting only after its first two
        // calls, so the change below cannot come before them; changing the file earlier would
        // leave no failed answer to go out of date.
        for (int i = 0; i < 100 && !device.regDword(report, u"Waiting"); ++i) device.advance(100ms);
        ASSERT_EQ(device.regDword(report, u"Waiting"), 1u);
        EXPECT_EQ(device.regDword(report, u"First"), 0u);
        EXPECT_EQ(device.regDword(report, u"FirstError"), 1812u);   // no resources in it
        EXPECT_EQ(device.regDword(report, u"Again"), 0u);
        EXPECT_EQ(device.regDword(report, u"AgainError"), 1812u);

        c.apply(fs);
        // Must follow the change, since the probe makes its third call as soon as this value
        // exists. It looks only for the value's presence, at intervals of 100 ms.
        device.regSetDword(report, u"Go", 1);
        // The first entry is the control case and is recognised by its address, so it has to stay
        // first and the loop has to go by reference. For it the third call must fail just as the
        // first two did.
        const bool changed = &c != &changes[0];
        EXPECT_EQ(device.waitExit(probe), changed ? 1u : 0u);
        EXPECT_EQ(device.regDword(report, u"Error"), changed ? 0u : 1812u);
        if (changed) {
            EXPECT_EQ(device.regDword(report, u"Pixel"), kNotesSheet);
        }
    }
}

TEST(ShellFileInfo, SmallIconsFollowTheScreensDensity)
{
    // A small icon is 16 pixels at scale 1 and 32 at scale 2, although the flags are the same.
    TestDevice device("wm6-vga");
    uint32_t probe = device.run(u"\\Tests\\shellprobe.exe", u"101 \\Windows\\notes.exe");
    EXPECT_EQ(device.waitExit(probe), 1u);
    EXPECT_EQ(device.regDword(u"HKEY_CURRENT_USER\\Software\\ShellProbe", u"Width"), 32u);
}

TEST_F(ShellScenario, NotesQuitsOnCtrlQWithExitCodeZero)
{
    // The exit code of 3 is given so that the 0 means something: it shows that quitting by Ctrl+Q
    // does not use the requested code.
    uint32_t notes = startNotes(u"-exitcode 3");
    device.key(kVkControl, true);
    device.keyPress('Q');
    device.key(kVkControl, false);
    EXPECT_EQ(device.waitExit(notes), 0u);
}

class ShellStartMenu : public ShellScenario {
protected:
    void SetUp() override
    {
        // A Start menu of Today and one program, so that its places are known.
        std::filesystem::path menu = device.dir() + "/fs/Windows/Start Menu";
        // Removes files but keeps the folders, since the new shortcut is written into Programs.
        // The device is already running and is not restarted, so the tests rely on the shell
        // seeing the folder as it is now.
        for (const auto& e : std::filesystem::recursive_directory_iterator(menu))
            if (e.is_regular_file()) std::filesystem::remove(e.path());
        std::ofstream(menu / "Programs" / "Notes.lnk")
            << "32#\"\\Windows\\notes.exe\" -exitcode 12";
    }
    // The shell's menu window: its only top-level window besides the taskbar and desktop.
    std::optional<proto::Rect> menuWindow()
    {
        // The shell is identified as the process that owns the taskbar. A hidden window does not
        // count, so an empty result also serves as the check that the menu has closed.
        control::WindowList list = device.windows();
        uint32_t shell = device.window(taskBar()).pid;
        for (const auto& w : list.windows)
            if (w.depth == 0 && w.record.pid == shell && w.record.hwnd != list.desktop &&
                w.record.className != u"HHTaskBar" && w.record.visible)
                return w.record.window;
        return std::nullopt;
    }
    proto::Rect open()
    {
        device.tap(10, 13);
        device.advance(100ms);
        auto menu = menuWindow();
        // A gtest ASSERT can be used only in a function that returns void, so a missing menu is
        // reported by throwing, which fails the test.
        if (!menu) throw harness::Failure("no Start menu");
        return *menu;
    }
};

TEST_F(ShellStartMenu, StartsTheChosenProgramsShortcut)
{
    proto::Rect menu = open();
    // Items are reached from the menu's edges: 6 pixels above the bottom falls in the last one,
    // and 6 below the top in the first, so the items' height need not be known.
    device.tap(menu.left + 10, menu.bottom - 6);   // the last item: Notes
    device.advance(200ms);
    EXPECT_FALSE(menuWindow());
    bool started = false;
    // Ended processes are not filtered out, so the program counts even if it has already exited.
    for (const auto& p : device.control().processes())
        started |= p.image == kNotes && p.commandLine == u"-exitcode 12";
    EXPECT_TRUE(started);
}

TEST_F(ShellStartMenu, TodayBringsTheDesktopForward)
{
    // A program must be in front first. Otherwise the desktop would be there already and the test
    // would pass without the menu doing anything.
    startNotes();
    ASSERT_NE(device.foreground(), device.windows().desktop);
    proto::Rect menu = open();
    device.tap(menu.left + 10, menu.top + 6);   // the first item: Today
    device.advance(200ms);
    EXPECT_EQ(device.foreground(), device.windows().desktop);
}

// ---- what the shell paints ----------------------------------------------------------------

// The device screen as the server shows it: 32 bits per pixel, 0x00RRGGBB, row after row.
struct Screen32 {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    // The position is not checked, so it must lie inside the screen. On a 240-wide screen at(120,
    // 24) is entry 24 * 240 + 120 = 5880.
    uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    std::vector<uint32_t> area(int left, int top, int right, int bottom) const
    {
        // The right and bottom edges are excluded: area(30, 0, 150, 26) gives 120 * 26 = 3120
        // pixels, row by row. Two areas of equal size can be compared directly as vectors.
        std::vector<uint32_t> out;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) out.push_back(at(x, y));
        return out;
    }
};

Screen32 Capture(TestDevice& device, int width, int height)
{
    // Lets pending work finish first, so that the file holds the finished picture and not one half
    // painted.
    device.settle();
    Screen32 s;
    s.width = width;
    s.height = height;
    s.pixels.resize(size_t(width) * size_t(height));
    std::ifstream in(device.dir() + "/run/framebuffer", std::ios::binary);
    // Reads four bytes per pixel, 307200 for 240 by 320. A file that is too short sets the
    // stream's failure state, which the next line reports. The width must be the profile's own, as
    // a wrong one would shift the rows without an error.
    in.read(reinterpret_cast<char*>(s.pixels.data()), std::streamsize(s.pixels.size() * 4));
    EXPECT_TRUE(in) << "no framebuffer";
    return s;
}

// Red is the high byte here: Rgb(16, 85, 181) is 0x1055B5. The icon colours above are the other
// way round, with blue high. Each part must be 0 to 255, since nothing is masked.
constexpr uint32_t Rgb(int r, int g, int b) { return uint32_t(r << 16 | g << 8 | b); }

struct LookCase {
    const char* profile;
    int width, height;
    struct Probe {
        int x, y;
        uint32_t colour;
    } probes[4];
};

TEST(ShellLook, TaskBarPaintsTheCaptionLookOfEachOsVersion)
{
    // The default caption colour (16, 85, 181): flat before CE 5; from CE 5 a ramp from the
    // screen's edges to its centre; from CE 5.2 with a lit top strip over a darker body.
    const LookCase cases[] = {
        {"ppc2003", 240, 320, {{0, 1, Rgb(16, 85, 181)}, {120, 1, Rgb(16, 85, 181)},
                               {120, 24, Rgb(16, 85, 181)}, {239, 24, Rgb(16, 85, 181)}}},
        {"wm5", 240, 320, {{0, 1, Rgb(0, 64, 155)}, {120, 1, Rgb(43, 113, 211)},
                           {0, 24, Rgb(0, 64, 155)}, {120, 24, Rgb(43, 113, 211)}}},
        {"wm6", 240, 320, {{0, 1, Rgb(101, 123, 155)}, {120, 1, Rgb(91, 129, 182)},
                           {0, 24, Rgb(0, 27, 65)}, {120, 24, Rgb(0, 52, 141)}}},
        {"wm6-vga", 480, 640, {{0, 1, Rgb(101, 123, 155)}, {240, 3, Rgb(91, 129, 182)},
                               {0, 50, Rgb(0, 27, 65)}, {240, 48, Rgb(0, 52, 141)}}},
    };
    // The probes pair the left edge or centre with an upper and a lower row. On ppc2003 all four
    // agree, on wm5 the colour changes only with x, and on wm6 it changes with both. The wm6-vga
    // probes expect the wm6 colours at about twice the coordinates.
    for (const LookCase& c : cases) {
        SCOPED_TRACE(c.profile);
        TestDevice device(c.profile);
        device.advance(100ms);
        Screen32 screen = Capture(device, c.width, c.height);
        for (const auto& p : c.probes) {
            SCOPED_TRACE(testing::Message() << "at " << p.x << "," << p.y);
            EXPECT_EQ(screen.at(p.x, p.y), p.colour);
        }
    }
}

TEST(ShellLook, BeforeCe5TheCaptionColourComesFromTheRegistry)
{
    TestDevice device("ppc2003");
    // Type 3 is REG_BINARY, and the four bytes are red, green, blue and a zero. One pixel is
    // enough to check, because this profile paints the caption flat.
    device.control().regSet(u"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Color", u"8", 3,
                            {200, 30, 40, 0});
    device.advance(600ms);   // the taskbar's poll sees the colour
    EXPECT_EQ(Capture(device, 240, 320).at(120, 1), Rgb(200, 30, 40));
}

// These tests compare whole strips of the taskbar pixel for pixel, so a minute passing between two
// captures would look like a change. SetUp therefore sets the clock to the start of a minute.
class ShellLookScenario : public testing::Test {
protected:
    TestDevice device;
    uint32_t bar = 0;

    void SetUp() override
    {
        bar = device.findWindow(u"HHTaskBar");
        // 2008-03-04 13:05:00 UTC, a time far from the next minute's change.
        device.control().setTime(1204635900000LL, 0);
        device.advance(100ms);
    }
    std::vector<uint32_t> taskBar() { return Capture(device, 240, 320).area(0, 0, 240, 26); }
    // Leaves out the leftmost 30 and rightmost 90 pixels of the bar, so that what is drawn there
    // does not affect comparisons of the title.
    std::vector<uint32_t> title() { return Capture(device, 240, 320).area(30, 0, 150, 26); }
    void settingChanged()
    {
        // Called after a setting is written, so that the taskbar takes it up from the message
        // rather than the test waiting for the next poll.
        device.post(bar, 0x001A);   // WM_SETTINGCHANGE
        device.advance(100ms);
    }
    void programInFront()
    {
        device.run(kNotes);
        // Longer than the 100 ms used elsewhere, so that the taskbar's poll comes round and the
        // bar shows the program in front.
        device.advance(600ms);
    }
};

TEST_F(ShellLookScenario, TitleFollowsTheProgramInFront)
{
    std::vector<uint32_t> desktop = title();
    uint32_t notes = device.run(kNotes);
    device.advance(600ms);
    EXPECT_NE(title(), desktop);
    device.post(TopWindowOf(device, notes), kWmClose);
    device.waitExit(notes);
    device.advance(600ms);
    // Once the program is gone the title must match the first capture exactly, so no trace of the
    // program's name may remain.
    EXPECT_EQ(title(), desktop);
}

// Setting the time or the hour format shows on the clock before the call returns, not at the
// taskbar's next poll; the poll then finds nothing to change.
TEST_F(ShellLookScenario, TheClockShowsANewTimeOrHourFormatAsSoonAsItIsSet)
{
    programInFront();   // the Today screen of Windows Mobile 6 has no clock in its taskbar
    std::vector<uint32_t> at105 = taskBar();
    device.control().setTime(1204635900000LL + 10 * 3600000LL, 0);   // 23:05, shown as 11:05
    // No time is advanced between the setting and this capture. That makes it a test of the
    // immediate repaint; the capture after the 600 ms below then shows that the poll leaves the
    // picture alone.
    std::vector<uint32_t> at1105 = taskBar();
    EXPECT_NE(at1105, at105);
    device.advance(600ms);
    EXPECT_EQ(taskBar(), at1105);

    device.control().setLocale(true);   // 23:05
    std::vector<uint32_t> at2305 = taskBar();
    EXPECT_NE(at2305, at1105);
    device.advance(600ms);
    EXPECT_EQ(taskBar(), at2305);
}

TEST_F(ShellLookScenario, LimitedClockShowsOnlyWhileTheDesktopIsInFront)
{
    const std::u16string taskbarKey = u"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Shell\\Taskbar";
    device.run(kNotes);
    device.advance(600ms);
    std::vector<uint32_t> shown = taskBar();
    device.regSetDword(taskbarKey, u"LimitedClock", 1);
    settingChanged();
    // With a program in front, limiting the clock must alter the bar.
    EXPECT_NE(taskBar(), shown);

    device.tap(240 - 13, 13);   // the program goes behind the desktop
    device.advance(600ms);
    std::vector<uint32_t> limitedOverDesktop = taskBar();
    device.regSetDword(taskbarKey, u"LimitedClock", 0);
    settingChanged();
    // With the desktop in front the setting makes no difference: the bar looks the same with the
    // limit on and off.
    EXPECT_EQ(taskBar(), limitedOverDesktop);
}

TEST_F(ShellLookScenario, ClockFollowsTheLocaleAndTheAnalogSetting)
{
    programInFront();
    std::vector<uint32_t> twelve = taskBar();   // 1:05
    device.control().setLocale(true);
    settingChanged();
    std::vector<uint32_t> twentyFour = taskBar();   // 13:05
    EXPECT_NE(twentyFour, twelve);

    device.regSetDword(u"HKEY_CURRENT_USER\\Software\\Microsoft\\Shell", u"AnalogClock", 1);
    settingChanged();
    std::vector<uint32_t> analog = taskBar();
    EXPECT_NE(analog, twentyFour);
    device.control().setLocale(false);
    settingChanged();
    EXPECT_EQ(taskBar(), analog);   // a clock face has no 12/24-hour form
}

TEST_F(ShellScenario, DesktopTapsOpenTheOwnerPageCalendarAndContacts)
{
    // Stand-ins for the programs the desktop opens: Notes under their names and shortcuts.
    std::string windows = device.dir() + "/fs/Windows";
    // The owner page is told apart by its file name. The two soft keys both start Notes, so their
    // shortcuts carry different exit codes, which show up in the command line.
    std::filesystem::copy_file(windows + "/notes.exe", windows + "/owner.exe",
                               std::filesystem::copy_options::overwrite_existing);
    std::ofstream(windows + "/calendar.lnk", std::ios::trunc)
        << "32#\"\\Windows\\notes.exe\" -exitcode 11";
    std::ofstream(windows + "/addrbook.lnk", std::ios::trunc)
        << "32#\"\\Windows\\notes.exe\" -exitcode 12";
    struct Case {
        const char* what;
        int x, y;
        std::u16string image, commandLine;
    } const cases[] = {
        {"owner line", 120, 26 + 24 + 11, u"\\Windows\\owner.exe", u""},
        {"left soft key", 60, 320 - 13, kNotes, u"-exitcode 11"},
        {"right soft key", 180, 320 - 13, kNotes, u"-exitcode 12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The owner line is at 26 + 24 + 11 = 61. The soft keys are at 307, 13 above the bottom
        // edge, with x at the middle of each half of the 240-pixel width.
        device.tap(c.x, c.y);
        device.advance(200ms);
        uint32_t started = 0;
        for (const auto& p : device.control().processes())
            if (p.image == c.image && p.commandLine == c.commandLine &&
                p.state != proto::kProcessExited)
                started = p.pid;
        ASSERT_NE(started, 0u);
        // The program is closed before the next case, since it would otherwise cover the desktop
        // and take the next tap.
        device.post(TopWindowOf(device, started), kWmClose);
        device.waitExit(started);
        device.advance(200ms);
    }
}

}  // namespace

// Covers what is started as well as what is reported. The probe's values give the outcome, and a
// comparison of the process lists before and after shows which program ran and with which
// arguments.
TEST(ShellExecute, ProgramsShortcutsAndDocumentsOpenWithWhatTheRegistryNames)
{
    TestDevice device;
    const std::string docs = device.dir() + "/fs/My Documents";
    std::filesystem::create_directories(docs);
    std::ofstream(docs + "/page one.htm") << "<html><body>Hello</body></html>";
    std::ofstream(docs + "/list.txt") << "nothing opens me";
    std::ofstream(docs + "/Notes.lnk") << "32#\"\\Windows\\notes.exe\" -exitcode 5";
    std::ofstream(docs + "/Page.lnk") << "30#\"\\My Documents\\page one.htm\"";
    std::ofstream(docs + "/a.lnk") << "20#\"\\My Documents\\b.lnk\"";
    std::ofstream(docs + "/b.lnk") << "20#\"\\My Documents\\a.lnk\"";
    // A document without an extension beside a program of its name.
    std::ofstream(docs + "/README") << "read me";
    // The document's exact name must win: opening README reports no association, where adding .exe
    // to the name would have started this program.
    std::filesystem::copy_file(device.dir() + "/fs/Windows/notes.exe", docs + "/README.exe");

    // The error and InstApp are separate answers and need not agree: success gives 0 and 33, a
    // missing association 1155 and 31, and the looping shortcut 11 and 2.
    struct Case {
        std::u16string verb, path;
        uint32_t result, error, instApp;
        std::u16string image, commandLine;   // what it started
    };
    // The viewer gets the document as "file:" and its path, unquoted in spite of the space.
    // Opening it through a shortcut must give the very same command line.
    const std::u16string page = u"file:\\My Documents\\page one.htm";
    const Case cases[] = {
        {u"open", u"\\Windows\\notes.exe", 1, 0, 33, kNotes, u""},
        {u"open", u"notes", 1, 0, 33, kNotes, u""},
        {u"open", u"\\My Documents\\Notes.lnk", 1, 0, 33, kNotes, u"-exitcode 5"},
        {u"open", u"\\My Documents\\page one.htm", 1, 0, 33, u"\\Windows\\peghelp.exe", page},
        {u"open", u"\\My Documents\\Page.lnk", 1, 0, 33, u"\\Windows\\peghelp.exe", page},
        {u"open", u"\\My Documents\\list.txt", 0, 1155 /* ERROR_NO_ASSOCIATION */, 31, u"", u""},
        {u"print", u"\\My Documents\\page one.htm", 0, 1155, 31, u"", u""},
        {u"open", u"\\My Documents\\gone.htm", 0, 2 /* ERROR_FILE_NOT_FOUND */, 2, u"", u""},
        {u"open", u"\\My Documents\\a.lnk", 0, 11 /* ERROR_BAD_FORMAT */, 2, u"", u""},
        {u"open", u"\\My Documents\\README", 0, 1155, 31, u"", u""},
    };
    const std::u16string key = u"HKEY_CURRENT_USER\\Software\\ShellProbe";
    for (const Case& c : cases) {
        const std::string what(c.path.begin(), c.path.end());
        std::set<uint32_t> before;
        for (const auto& p : device.control().processes()) before.insert(p.pid);
        // In its execute mode the probe exits with 0 whether or not the call succeeded, so this
        // shows only that it ran. It writes all three values each time, so none is left over from
        // the previous case.
        EXPECT_EQ(device.waitExit(device.run(u"\\Tests\\shellprobe.exe",
                                             u"execute " + c.verb + u" " + c.path)),
                  0u);
        EXPECT_EQ(device.regDword(key, u"Result"), c.result) << what;
        EXPECT_EQ(device.regDword(key, u"Error"), c.error) << what;
        EXPECT_EQ(device.regDword(key, u"InstApp"), c.instApp) << what;
        std::vector<proto::ProcessRecord> started;
        // Takes the processes that were not there before, except for the probe itself. A failed
        // call must leave this list empty.
        for (const auto& p : device.control().processes())
            if (!before.count(p.pid) && p.image != u"\\Tests\\shellprobe.exe") started.push_back(p);
        if (c.image.empty()) {
            EXPECT_TRUE(started.empty()) << what;
            continue;
        }
        ASSERT_EQ(started.size(), 1u) << what;
        EXPECT_EQ(started[0].image, c.image) << what;
        EXPECT_EQ(started[0].commandLine, c.commandLine) << what;
        // The program needs time to create its window before it can be found and closed. Closing
        // it keeps it from running on into the later cases.
        device.advance(100ms);
        device.post(TopWindowOf(device, started[0].pid), kWmClose);
        device.waitExit(started[0].pid);
    }
}

// A program that hands WM_SETTINGCHANGE to SHHandleWMSettingChange fills the turned screen as
// it fills a screen booted in that shape.
TEST(ShellRotate, AProgramFillsTheTurnedScreen)
{
    // Each pair is a portrait profile and the landscape one with width and height exchanged, 240
    // by 320 against 320 by 240, so a quarter turn of the first has the shape of the second.
    const std::pair<const char*, const char*> kTurns[] = {{"wm6", "wm6-landscape"},
                                                          {"wm6-vga", "wm6-landscape-vga"}};
    for (const auto& [profile, landscape] : kTurns) {
        SCOPED_TRACE(profile);
        // Both devices run side by side, and the booted one supplies the expected rectangle. The
        // test therefore needs no sizes of its own and holds at both scales.
        TestDevice turned(profile), booted(landscape);
        uint32_t a = turned.run(kNotes), b = booted.run(kNotes);
        turned.advance(100ms);
        booted.advance(100ms);
        ASSERT_TRUE(turned.control().rotate(90).ok);
        turned.advance(100ms);
        proto::WindowRecord x = turned.window(TopWindowOf(turned, a));
        proto::WindowRecord y = booted.window(TopWindowOf(booted, b));
        EXPECT_EQ(x.window.left, y.window.left);
        EXPECT_EQ(x.window.top, y.window.top);
        EXPECT_EQ(x.window.right, y.window.right);
        EXPECT_EQ(x.window.bottom, y.window.bottom);
        // Turning the screen must also leave the same program in front.
        EXPECT_EQ(turned.foreground(), TopWindowOf(turned, a));
    }
}
