// The task bar of a running dknob, used the way a user uses it: taps and holds on its buttons,
// its three menus and their commands, and the messages by which other programs control it.
#include "bar_probe.h"

#include <algorithm>
#include <filesystem>

using namespace product;

namespace {

const std::u16string kNotes = u"\\Windows\\notes.exe";
const std::u16string kSticky = u"\\Windows\\sticky.exe";
const std::u16string kMemo = u"\\Windows\\memo.exe";
const std::u16string kStubborn = u"\\Windows\\stubborn.exe";

// The name of a program's marks value: its key text folded to lower case, each character at
// position i adding i x (c x (c - 7) + 1), as a signed number after "CP".
std::u16string ValueName(const std::u16string& keyText)
{
    uint32_t sum = 0;
    for (size_t i = 0; i < keyText.size(); ++i) {
        uint32_t c = keyText[i];
        if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
        sum += uint32_t(i) * (c * (c - 7) + 1);
    }
    std::string digits = "CP" + std::to_string(int32_t(sum));
    return std::u16string(digits.begin(), digits.end());
}

// dknob with its task bar shown from the start, covering the whole title area: 182 x 22 pixels
// at (27, 2), room for nine buttons.
struct Bar {
    explicit Bar(int keepShown = 1, bool started = true)
    {
        d.storeSettings({0, 0, 400, keepShown, 0, 1});
        if (started) pid = d.start();
    }

    // Starts a program and lets the bar's next refresh list it after those before.
    uint32_t run(const std::u16string& image)
    {
        uint32_t started = d.device.run(image);
        d.device.advance(1100ms);
        return started;
    }

    Rect rect() { return d.overlay().bar.rect; }
    bool shown() { return d.overlay().bar.visible; }
    int buttonX(int i) { return rect().left + 18 * i + 10; }
    int overflowX(int slots) { return rect().left + 18 * slots + 4; }
    int menuX() { return rect().right - 9; }
    int y() { return rect().top + 11; }
    void tap(int x)
    {
        d.device.tap(x, y());
        d.device.advance(100ms);
    }
    void hold(int x)
    {
        d.device.hold(x, y(), 600ms);
        d.device.advance(100ms);
    }

    // The popup menus on the screen, the front one first.
    std::vector<proto::WindowRecord> menus()
    {
        std::vector<proto::WindowRecord> shown;
        for (const control::WindowInfo& w : d.device.windows().windows)
            if (w.record.className == u"MNU" && w.record.visible) shown.push_back(w.record);
        return shown;
    }
    proto::WindowRecord menu()
    {
        std::vector<proto::WindowRecord> shown = menus();
        EXPECT_EQ(shown.size(), 1u);
        return shown.empty() ? proto::WindowRecord{} : shown.front();
    }
    bool menuOpen() { return !menus().empty(); }
    // A menu opens 24 pixels below the bar's top at the left edge of its button, x; where it
    // would run off the screen, the system opens it to the left of that point instead.
    void expectAt(const proto::WindowRecord& m, int x)
    {
        EXPECT_EQ(m.window.top, rect().top + 24);
        if (x + (m.window.right - m.window.left) <= 240)
            EXPECT_EQ(m.window.left, x);
        else
            EXPECT_EQ(m.window.right, x);
    }

    // The centre of item n of the front menu, whose items are laid out as given: 'T' a text
    // item, 'S' a separator, five pixels high.
    std::pair<int, int> item(const std::string& items, size_t n)
    {
        const proto::Rect r = menus().at(0).window;
        const int separators = int(std::count(items.begin(), items.end(), 'S'));
        const int height = (r.bottom - r.top - 2 - 5 * separators) /
                           int(items.size() - size_t(separators));
        int y = r.top + 1;
        for (size_t i = 0; i < n; ++i) y += items[i] == 'S' ? 5 : height;
        return {r.left + 30, y + height / 2};
    }
    // Taps it. (The keys would go to the program in front, not to the menu of a window in the
    // system taskbar.)
    void tapItem(const std::string& items, size_t n)
    {
        const auto [x, y] = item(items, n);
        d.device.tap(x, y);
        d.device.advance(100ms);
    }
    static constexpr const char* kProgramMenu = "TTT";
    static constexpr const char* kMainMenu = "TTTSTTTSTST";
    static constexpr const char* kMoreMenu = "TTST";
    // Holds the menu button and chooses item n of the main menu.
    void mainMenu(size_t n)
    {
        hold(menuX());
        tapItem(kMainMenu, n);
    }
    // The same for item n of "More". On a narrow screen "More" opens over its parent, under the
    // stylus, and the tap that opens it chooses nothing there.
    void moreMenu(size_t n)
    {
        mainMenu(2);
        ASSERT_EQ(menus().size(), 2u);
        tapItem(kMoreMenu, n);
    }

    DknobDevice d;
    uint32_t pid = 0;
};

TEST(TaskBar, ATapSwitchesToTheProgramAndHidesTheBarOnlyWhenSetTo)
{
    for (int keep : {1, 0}) {
        SCOPED_TRACE(keep);
        Bar bar(keep);
        bar.run(kNotes);
        bar.run(kSticky);
        ASSERT_EQ(bar.d.device.foregroundTitle(), u"Sticky");
        bar.tap(bar.buttonX(0));
        EXPECT_EQ(bar.d.device.foregroundTitle(), u"Notes");
        EXPECT_FALSE(bar.menuOpen());
        EXPECT_EQ(bar.shown(), keep == 1);
    }
}

TEST(TaskBar, AHoldOpensTheProgramsMenuBelowItsButtonWhichSetsItsMarks)
{
    Bar bar;
    const std::u16string value = ValueName(u"Notes\\Windows\\notes.exe");
    // Don't Show When Inactive: listed while it is in front.
    bar.d.device.regSetDword(kProgramKey, value, 2);
    bar.run(kSticky);
    const uint32_t notes = bar.run(kNotes);
    ASSERT_EQ(bar.d.device.foregroundTitle(), u"Notes");

    bar.hold(bar.buttonX(1));
    bar.expectAt(bar.menu(), bar.rect().left + 19);
    bar.tapItem(Bar::kProgramMenu, 1);   // "Keep Alive"
    EXPECT_EQ(bar.d.device.regDword(kProgramKey, value), 3u);

    bar.d.device.regSetDword(kProgramKey, value, 2);
    bar.hold(bar.buttonX(1));
    bar.tapItem(Bar::kProgramMenu, 2);   // "Don't Show When Inactive": cleared, the value goes
    EXPECT_FALSE(bar.d.device.regDword(kProgramKey, value));

    bar.hold(bar.buttonX(1));
    bar.tapItem(Bar::kProgramMenu, 0);   // "Close Notes"
    EXPECT_EQ(bar.d.device.waitExit(notes), 0u);
}

TEST(TaskBar, TheOverflowMenuListsTheProgramsWithoutAButtonWithIconAndTitle)
{
    Bar bar(1, false);
    for (const std::u16string& image : {kNotes, kSticky, kMemo, kStubborn}) bar.d.device.run(image);
    StartPrograms(bar.d.device, 8);   // in front of them: programs 8 to 11 get no button
    bar.d.start();
    bar.d.device.advance(500ms);

    bar.tap(bar.overflowX(8));
    const proto::WindowRecord m = bar.menu();
    bar.expectAt(m, bar.rect().left + 144);
    const int items = 4, height = (m.window.bottom - m.window.top - 2) / items;
    EXPECT_EQ(height, 26);   // the system's menu height
    EXPECT_EQ(m.window.bottom - m.window.top, items * height + 2);

    // Each item: the program's icon 5 pixels from its left edge, its title from 26 on.
    const Screen screen = bar.d.screenshot();
    const int left = m.window.left + 1;
    for (int k = 0; k < items; ++k) {
        SCOPED_TRACE(k);
        const int top = m.window.top + 1 + k * height;
        const uint32_t background = screen.at(left + 2, top + 1);
        int icon = 0, gap = 0, text = 0;
        for (int y = top; y < top + height; ++y) {
            for (int x = left; x < m.window.right - 1; ++x) {
                const bool drawn = screen.at(x, y) != background;
                if (x < left + 5 || (x >= left + 21 && x < left + 26)) gap += drawn;
                else if (x < left + 21) icon += drawn && y >= top + 3 && y < top + 19;
                else text += drawn;
            }
        }
        EXPECT_GT(icon, 20);
        EXPECT_EQ(gap, 0);
        EXPECT_GT(text, 20);
    }

    // The third item is Sticky (the programs are listed in front-to-back order).
    bar.d.device.tap(left + 40, m.window.top + 1 + 2 * height + height / 2);
    bar.d.device.advance(100ms);
    EXPECT_EQ(bar.d.device.foregroundTitle(), u"Sticky");
    EXPECT_FALSE(bar.menuOpen());

    // A hold on the overflow button opens the menu as well.
    bar.hold(bar.overflowX(8));
    bar.expectAt(bar.menu(), bar.rect().left + 144);
    bar.d.device.tap(5, 300);   // outside the menu: it closes
    EXPECT_FALSE(bar.menuOpen());
}

struct OverflowCase {
    const char* profile;
    int scale;
};
void PrintTo(const OverflowCase& c, std::ostream* out) { *out << c.profile; }

class OverflowItems : public ::testing::TestWithParam<OverflowCase> {};

// The items are one menu line of the system (26 pixels at QVGA, twice that at VGA), with the
// icon and the title side by side; the item holds the whole title, "Owner Information" too.
TEST_P(OverflowItems, AreOneMenuLineHighAndHoldTheirTitles)
{
    const OverflowCase c = GetParam();
    const int s = c.scale;
    DknobDevice d(c.profile);
    d.storeSettings({0, 0, 400, 1, 0, 1});
    d.device.run(u"\\Windows\\owner.exe");
    d.device.run(kNotes);
    StartPrograms(d.device, 8);   // in front of them: Notes and Owner Information get no button
    d.start();
    d.device.advance(500ms);
    const Rect bar = d.overlay().bar.rect;
    d.device.tap(bar.left + 18 * s * 8 + 4 * s, bar.top + 11 * s);
    d.device.advance(100ms);
    proto::WindowRecord m{};
    for (const control::WindowInfo& w : d.device.windows().windows)
        if (w.record.className == u"MNU" && w.record.visible) m = w.record;
    ASSERT_NE(m.hwnd, 0u);
    const int items = 2, height = (m.window.bottom - m.window.top - 2) / items;
    EXPECT_EQ(height, 26 * s);
    const Screen screen = d.screenshot();
    d.savePng(std::string("overflow-") + c.profile);
    const int left = m.window.left + 1, right = m.window.right - 1;
    for (int k = 0; k < items; ++k) {
        SCOPED_TRACE(k);
        const int top = m.window.top + 1 + k * height;
        const uint32_t background = screen.at(left + 1, top + 1);
        int iconTop = INT32_MAX, iconBottom = -1, textTop = INT32_MAX, textBottom = -1, textRight = -1;
        for (int y = top; y < top + height; ++y)
            for (int x = left; x < right; ++x) {
                if (screen.at(x, y) == background) continue;
                if (x < left + 21 * s) {
                    iconTop = std::min(iconTop, y), iconBottom = std::max(iconBottom, y);
                } else {
                    textTop = std::min(textTop, y), textBottom = std::max(textBottom, y);
                    textRight = std::max(textRight, x);
                }
            }
        ASSERT_GE(iconBottom, 0);
        ASSERT_GE(textBottom, 0);
        // On one line: the title's rows lie about within the icon's, not below it.
        EXPECT_GE(textTop, iconTop - 3 * s);
        EXPECT_LE(textBottom, iconBottom + 3 * s);
        // Not cut at the item's edge: some background is left after the title.
        EXPECT_LT(textRight, right - 2 * s);
    }
}

INSTANTIATE_TEST_SUITE_P(Profiles, OverflowItems,
                         ::testing::Values(OverflowCase{"wm6", 1}, OverflowCase{"wm6-vga", 2}),
                         [](const auto& info) { return info.param.scale == 1 ? "Qvga" : "Vga"; });

class TodayTray : public ::testing::TestWithParam<OverflowCase> {};

// On Windows Mobile 6 the Today screen's taskbar has no clock: its tray icons sit next to the
// smart button, and the task bar, which leaves room for them, covers none of them.
TEST_P(TodayTray, TheBarLeavesTheIconsTheShellDrawsOnTheTodayScreen)
{
    const OverflowCase c = GetParam();
    const int s = c.scale;
    DknobDevice d(c.profile);
    d.storeSettings({0, 0, 400, 1, 2, 0});   // "Show Clock and 2 Icons", the bar hidden at start
    d.start();
    ASSERT_EQ(d.device.foregroundTitle(), u"Desktop");
    const Rect button = d.overlay().button.rect;
    auto trayWhite = [&](const Screen& screen, int from) {
        std::vector<std::pair<int, int>> white;
        for (int y = 2 * s; y < 24 * s; ++y)
            for (int x = from; x < button.left; ++x)
                if ((screen.at(x, y) & 0xFFFFFF) == 0xFFFFFF) white.push_back({x, y});
        return white;
    };
    const Screen plain = d.screenshot();
    d.savePng(std::string("today-tray-") + c.profile);
    const auto icons = trayWhite(plain, 120 * s);
    ASSERT_FALSE(icons.empty());

    d.device.hold((button.left + button.right) / 2, (button.top + button.bottom) / 2, 600ms);
    d.device.advance(700ms);
    const OverlayWindow bar = d.overlay().bar;
    ASSERT_TRUE(bar.visible);
    const Screen shown = d.screenshot();
    d.savePng(std::string("today-tray-bar-") + c.profile);
    // Every icon pixel lies right of the bar and is still there with the bar shown.
    int leftmost = INT32_MAX;
    for (const auto& [x, y] : icons) leftmost = std::min(leftmost, x);
    EXPECT_GE(leftmost, bar.rect.right);
    EXPECT_EQ(trayWhite(shown, bar.rect.right), icons);
}

INSTANTIATE_TEST_SUITE_P(Profiles, TodayTray,
                         ::testing::Values(OverflowCase{"wm6", 1}, OverflowCase{"wm6-vga", 2}),
                         [](const auto& info) { return info.param.scale == 1 ? "Qvga" : "Vga"; });

TEST(TaskBar, TheMenuButtonShowsTheDesktopOnATapAndTheMainMenuOnAHold)
{
    Bar bar(0);
    bar.run(kNotes);
    bar.tap(bar.menuX());
    EXPECT_EQ(bar.d.device.foregroundTitle(), u"Desktop");
    EXPECT_FALSE(bar.shown());   // hidden after the switch

    bar.d.device.post(bar.d.overlay().bar.hwnd, kToggleTaskBarMsg);
    bar.d.device.advance(100ms);
    ASSERT_TRUE(bar.shown());
    bar.hold(bar.menuX());
    bar.expectAt(bar.menu(), bar.rect().right - 18);
    bar.d.device.tap(5, 300);   // outside the menu: it closes
    EXPECT_FALSE(bar.menuOpen());
    EXPECT_TRUE(bar.shown());

    bar.mainMenu(6);   // "Exit"
    EXPECT_EQ(bar.d.device.waitExit(bar.pid), 0u);
}

TEST(TaskBar, CloseAllButActiveSparesTheProgramInFrontThenCloseAllClosesIt)
{
    Bar bar;
    const uint32_t notes = bar.run(kNotes), sticky = bar.run(kSticky), memo = bar.run(kMemo);
    bar.mainMenu(0);   // "Close All But Active"
    EXPECT_EQ(bar.d.device.waitExit(notes), 0u);
    EXPECT_EQ(bar.d.device.waitExit(sticky), 0u);
    EXPECT_TRUE(bar.d.device.isRunning(memo));
    EXPECT_EQ(bar.d.device.foregroundTitle(), u"Memo");

    bar.mainMenu(1);   // "Close All"
    EXPECT_EQ(bar.d.device.waitExit(memo), 0u);
    EXPECT_TRUE(bar.d.device.isRunning(bar.pid));
}

uint32_t ShellPid(harness::TestDevice& device)
{
    for (const proto::ProcessRecord& p : device.control().processes())
        if (p.image == u"\\Windows\\shell32.exe" && p.state != proto::kProcessExited) return p.pid;
    return 0;
}

// The shell ends while the main menu or the About dialog is open: the program ends with 0 as it
// does when nothing is open, and leaves no menu or dialog behind.
TEST(TaskBar, WhenTheShellEndsWithAMenuOrADialogOpenTheProgramStillEnds)
{
    for (bool dialog : {false, true}) {
        SCOPED_TRACE(dialog ? "About dialog" : "main menu");
        Bar bar;
        const size_t windowsBefore = bar.d.device.windows().windows.size();
        if (dialog)
            bar.mainMenu(8);   // "About"
        else
            bar.hold(bar.menuX());
        ASSERT_GT(bar.d.device.windows().windows.size(), windowsBefore);
        bar.d.device.kill(ShellPid(bar.d.device));
        EXPECT_EQ(bar.d.device.waitExit(bar.pid), 0u);
        for (const control::WindowInfo& w : bar.d.device.windows().windows)
            EXPECT_NE(w.record.pid, bar.pid)
                << "left behind: " << std::string(w.record.className.begin(),
                                                  w.record.className.end());
    }
}

TEST(TaskBar, ResetAsksFirstAndSoftResetsOnYes)
{
    Bar bar;
    const uint32_t shell = ShellPid(bar.d.device);
    const std::u16string title = u"Soft Reset";
    const std::u16string question =
        u"Do you want to soft-reset the Pocket PC?\nMake sure you save all open documents before "
        u"continue. Unsaved data will be lost.";
    for (const char16_t* answer : {u"No", u"Yes"}) {
        SCOPED_TRACE(testing::Message() << (answer[0] == 'Y' ? "yes" : "no"));
        bar.moreMenu(1);   // "Reset"
        const uint32_t box = bar.d.device.findWindow(u"Dialog", &title);
        ASSERT_NE(box, 0u);
        bool asked = false;
        uint32_t button = 0;
        for (const control::WindowInfo& w : bar.d.device.windows().windows) {
            if (w.record.parent != box) continue;
            asked = asked || w.record.text == question;
            if (w.record.className == u"BUTTON" && w.record.text == answer) button = w.record.hwnd;
        }
        EXPECT_TRUE(asked);
        ASSERT_NE(button, 0u);
        const proto::Rect r = bar.d.device.window(button).window;
        bar.d.device.tap((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        bar.d.device.advance(500ms);
        EXPECT_EQ(bar.d.device.findWindow(u"Dialog", &title), 0u);
        if (answer[0] == 'N') {
            EXPECT_TRUE(bar.d.device.isRunning(bar.pid));
            EXPECT_EQ(ShellPid(bar.d.device), shell);
        }
    }
    // Every program ended and the shell started again.
    bar.d.device.waitExit(bar.pid);
    bar.d.device.settle();
    EXPECT_NE(ShellPid(bar.d.device), 0u);
    EXPECT_NE(ShellPid(bar.d.device), shell);
}

bool ScreenOn(harness::TestDevice& device)
{
    proto::PowerStatus::Reply reply;
    if (!device.control().call(proto::PowerStatus{}, reply)) throw harness::Failure("power status");
    return reply.screenOn != 0;
}

TEST(TaskBar, TurnOffDarkensTheScreenWithTheToolOrWithThePowerKey)
{
    Bar bar(0);
    for (bool tool : {true, false}) {
        SCOPED_TRACE(tool ? "nsturnoff" : "VK_OFF");
        if (!tool) {
            ASSERT_TRUE(std::filesystem::remove(bar.d.device.control().info().fsRoot +
                                                "/Windows/nsturnoff.exe"));
        }
        ASSERT_TRUE(ScreenOn(bar.d.device));
        bar.moreMenu(0);   // "Turn Off"
        bar.d.device.advance(500ms);
        EXPECT_FALSE(ScreenOn(bar.d.device));
        EXPECT_FALSE(bar.shown());
        bar.d.device.tap(120, 200);   // wakes the device
        bar.d.device.advance(100ms);
        bar.d.device.post(bar.d.overlay().bar.hwnd, kToggleTaskBarMsg);
        bar.d.device.advance(100ms);
    }
}

TEST(TaskBar, RunningProgramsAndHelpOpenAtTheirPages)
{
    Bar bar;
    bar.moreMenu(3);   // "Running Programs"
    bar.d.device.advance(500ms);
    const uint32_t page = bar.d.device.foreground();
    EXPECT_EQ(bar.d.device.window(page).className, u"CtlPnlRunningPrograms");

    bar.mainMenu(5);   // "Help"
    bar.d.device.advance(500ms);
    const proto::WindowRecord help = bar.d.device.window(bar.d.device.foreground());
    EXPECT_EQ(help.className, u"PegHelp");
    EXPECT_EQ(help.text, u"Contents");   // the section at the top of the window
}

TEST(TaskBar, ToggledTwiceTheBarIsBackAndWhileHiddenItLeavesTheListAlone)
{
    Bar bar;
    bar.run(kNotes);
    const uint32_t hwnd = bar.d.overlay().bar.hwnd;
    bar.d.device.post(hwnd, kToggleTaskBarMsg);
    bar.d.device.advance(100ms);
    EXPECT_FALSE(bar.shown());
    EXPECT_FALSE(bar.d.overlay().bar.enabled);

    // Refreshed meanwhile, the list would hold Sticky before Memo; refreshed only once shown
    // again, it meets them front to back.
    bar.run(kSticky);
    bar.run(kMemo);
    bar.d.device.post(hwnd, kToggleTaskBarMsg);
    bar.d.device.advance(1100ms);
    EXPECT_TRUE(bar.shown());
    EXPECT_TRUE(bar.d.overlay().bar.enabled);
    bar.tap(bar.buttonX(2));
    EXPECT_EQ(bar.d.device.foregroundTitle(), u"Sticky");
}

TEST(TaskBar, CommandsForTasksWithoutAButtonDoNothing)
{
    Bar bar(1, false);
    StartPrograms(bar.d.device, 12);   // eight buttons
    bar.pid = bar.d.start();
    bar.d.device.advance(500ms);
    const uint32_t hwnd = bar.d.overlay().bar.hwnd;
    const uint32_t kWmCommand = 0x0111;
    bar.d.device.post(hwnd, kWmCommand, 212);             // a tap on a task that is not there
    bar.d.device.post(hwnd, kWmCommand, 0x10000 | 212);   // and a hold
    bar.d.device.post(hwnd, kWmCommand, 0x10000 | 210);   // a hold on a task with no button
    bar.d.device.advance(1100ms);
    EXPECT_EQ(bar.d.device.foregroundTitle(), ProgramName(0));
    EXPECT_FALSE(bar.menuOpen());
    EXPECT_TRUE(bar.d.device.isRunning(bar.pid));
}

TEST(TaskBar, AProgramsMenuActsOnItsProgramThoughTheListChangesMeanwhile)
{
    Bar bar;
    const uint32_t notes = bar.run(kNotes), sticky = bar.run(kSticky), memo = bar.run(kMemo);
    bar.hold(bar.buttonX(1));   // Sticky's menu
    ASSERT_TRUE(bar.menuOpen());
    bar.d.device.post(bar.d.device.findWindow(u"NotesWindow"), 0x0010 /* WM_CLOSE */);
    EXPECT_EQ(bar.d.device.waitExit(notes), 0u);
    bar.d.device.advance(2000ms);   // two refreshes' time: Memo would now be second
    bar.tapItem(Bar::kProgramMenu, 0);   // "Close Sticky"
    EXPECT_EQ(bar.d.device.waitExit(sticky), 0u);
    EXPECT_TRUE(bar.d.device.isRunning(memo));
}

}  // namespace
