// dknob's Settings and About dialogs on a device, opened by the task bar's main-menu commands
// and driven by taps and keys.
#include "running_dknob.h"

#include <filesystem>

using namespace dialogs;

namespace {

constexpr int kAutoStart = 1007, kBattery = 1002, kShowOnStart = 1009, kDelay = 1004,
              kModeList = 1008, kActionList = 1011;
const std::array<int32_t, 6> kDefaults = {0, 0, 400, 1, 2, 0};

class SettingsDialog : public ::testing::Test {
protected:
    // Opens Settings and returns the dialog.
    uint32_t open()
    {
        d.command(kSettingsCommand);
        std::vector<proto::WindowRecord> shown = d.dialogs();
        if (shown.size() != 1) throw harness::Failure("Settings did not open");
        return shown[0].hwnd;
    }
    std::u16string text(uint32_t dialog, std::u16string_view className, int id)
    {
        return d.control(dialog, className, id).text;
    }
    void tap(uint32_t dialog, const std::u16string& button)
    {
        d.tapCentre(d.button(dialog, button));
    }
    bool shortcutExists()
    {
        return std::filesystem::exists(std::filesystem::path(d.device.dir()) / "fs" / "Windows" /
                                       "StartUp" / "Deft Knob.lnk");
    }

    RunningDknob d;
};

TEST_F(SettingsDialog, TheListsOpenOnTheStoredValues)
{
    struct Case {
        int32_t action, mode;
        std::u16string actionItem, modeItem;
    };
    const Case cases[] = {
        {0, 2, u"Close Active Window", u"Show Clock and 2 Icons"},
        {1, 0, u"Hide/Minimize Active Window", u"Cover Full Title Bar"},
        {5, 1, u"Hide/Minimize Active Window", u"Show Clock and Volumn Icon"},
        {0, 4, u"Close Active Window", u"Show Clock and 4 Icons"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "action " << c.action << " mode " << c.mode);
        d.storeSettings({c.action, 0, 400, 1, c.mode, 0});
        d.run();
        uint32_t dialog = open();
        EXPECT_EQ(text(dialog, u"COMBOBOX", kActionList), c.actionItem);
        EXPECT_EQ(text(dialog, u"COMBOBOX", kModeList), c.modeItem);
        EXPECT_EQ(text(dialog, u"EDIT", kDelay), u"400");
        tap(dialog, u"Cancel");
        d.quit();
    }
}

// A stored mode the list does not have shows no item, and OK keeps it rather than storing the
// list's "no selection".
TEST_F(SettingsDialog, AModeTheListDoesNotHaveIsKeptThroughOk)
{
    d.storeSettings({0, 0, 400, 1, 7, 0});
    d.run();
    uint32_t dialog = open();
    EXPECT_EQ(text(dialog, u"COMBOBOX", kModeList), u"");
    tap(dialog, u"OK");
    EXPECT_EQ(d.storedSettings(), (std::array<int32_t, 6>{0, 0, 400, 1, 7, 0}));
}

TEST_F(SettingsDialog, TheDelayTakesOnlyANumberFromOneTo9999)
{
    struct Case {
        std::u16string typed, shown;
        int32_t delay;   // afterwards
    };
    const Case cases[] = {
        {u"1500", u"1500", 1500},
        {u"1", u"1", 1},
        {u"0", u"0", 1},          // unchanged
        {u"-5", u"-5", 1},
        {u"abc", u"abc", 1},
        {u"12ab", u"12ab", 12},   // reading stops at the first non-digit
        {u"98765", u"9876", 9876}, // a fifth character is refused
    };
    d.run();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed.begin(), c.typed.end()));
        uint32_t dialog = open();
        // From "Auto Start", the first tab stop, past "Show Task Bar on Start" into the field,
        // whose text the focus selects.
        d.device.keyPress(kVkTab);
        d.device.keyPress(kVkTab);
        d.device.type(c.typed);
        EXPECT_EQ(text(dialog, u"EDIT", kDelay), c.shown);
        d.device.keyPress(kVkReturn);   // the input panel is up over the OK button
        d.device.advance(100ms);
        auto stored = d.storedSettings();
        ASSERT_TRUE(stored);
        EXPECT_EQ((*stored)[2], c.delay);
    }
}

TEST_F(SettingsDialog, TheSettingsAreAppliedAndSavedOnlyOnOk)
{
    d.run();
    auto change = [&](uint32_t dialog) {
        d.choose(d.control(dialog, u"COMBOBOX", kActionList), 0);   // Hide/Minimize
        d.choose(d.control(dialog, u"COMBOBOX", kModeList), 3);
        d.tapCentre(d.control(dialog, u"BUTTON", kBattery));
        d.tapCentre(d.control(dialog, u"BUTTON", kShowOnStart));
    };
    // What a tap on the smart button does to a program in front: true when it only went behind.
    auto tapKeepsMemo = [&]() {
        uint32_t memo = d.device.run(u"\\Windows\\memo.exe");
        d.device.advance(600ms);   // the button's poll sees it
        proto::WindowRecord button = d.device.window(d.overlay().button.hwnd);
        d.tapCentre(button);
        d.device.advance(1000ms);
        const bool kept = d.device.isRunning(memo);
        if (kept) {
            EXPECT_NE(d.device.foregroundTitle(), u"Memo");
            for (const control::WindowInfo& w : d.device.windows().windows)
                if (w.record.pid == memo && w.record.parent == 0)
                    d.device.post(w.record.hwnd, kWmClose);
            d.device.waitExit(memo);
        }
        return kept;
    };

    uint32_t dialog = open();
    change(dialog);
    EXPECT_EQ(text(dialog, u"COMBOBOX", kModeList), u"Show Clock and 3 Icons");
    tap(dialog, u"Cancel");
    EXPECT_TRUE(d.dialogs().empty());
    EXPECT_EQ(d.storedSettings(), std::nullopt);
    EXPECT_FALSE(d.overlay().bar.visible);
    EXPECT_FALSE(d.overlay().battery.visible);
    EXPECT_FALSE(tapKeepsMemo());   // still "Close Active Window"

    dialog = open();
    EXPECT_EQ(text(dialog, u"COMBOBOX", kModeList), u"Show Clock and 2 Icons");   // as before
    change(dialog);
    tap(dialog, u"OK");
    EXPECT_TRUE(d.dialogs().empty());
    EXPECT_EQ(d.storedSettings(), (std::array<int32_t, 6>{1, 1, 400, 1, 3, 1}));
    Overlay o = d.overlay();
    EXPECT_TRUE(o.bar.visible);
    EXPECT_TRUE(o.bar.enabled);
    EXPECT_TRUE(o.battery.visible);
    EXPECT_TRUE(tapKeepsMemo());    // now "Hide/Minimize Active Window"
}

TEST_F(SettingsDialog, AutoStartGoesOnAndOffThroughOkAndStaysThroughCancel)
{
    d.run();
    uint32_t dialog = open();
    d.tapCentre(d.control(dialog, u"BUTTON", kAutoStart));
    EXPECT_FALSE(shortcutExists());   // not before OK
    tap(dialog, u"OK");
    EXPECT_TRUE(shortcutExists());

    // The box opens checked: OK without a change keeps the shortcut.
    tap(open(), u"OK");
    EXPECT_TRUE(shortcutExists());

    dialog = open();
    d.tapCentre(d.control(dialog, u"BUTTON", kAutoStart));
    tap(dialog, u"Cancel");
    EXPECT_TRUE(shortcutExists());

    dialog = open();
    d.tapCentre(d.control(dialog, u"BUTTON", kAutoStart));
    tap(dialog, u"OK");
    EXPECT_FALSE(shortcutExists());
}

TEST_F(SettingsDialog, DoneInTheTitleBarActsAsOk)
{
    d.run();
    uint32_t dialog = open();
    EXPECT_TRUE(d.device.window(dialog).exStyle & 0x80000000u);   // the caption's ok
    EXPECT_EQ(d.device.foreground(), dialog);
    d.tapCentre(d.control(dialog, u"BUTTON", kBattery));
    d.tapDone();
    EXPECT_TRUE(d.dialogs().empty());
    std::array<int32_t, 6> expected = kDefaults;
    expected[1] = 1;
    EXPECT_EQ(d.storedSettings(), expected);
    EXPECT_TRUE(d.overlay().battery.visible);
}

TEST_F(SettingsDialog, FillsTheScreenAboveAnEmptyMenuBarWithThePanelDown)
{
    d.run();
    uint32_t dialog = open();
    proto::WindowRecord w = d.device.window(dialog);
    EXPECT_EQ((Rect{w.window.left, w.window.top, w.window.right, w.window.bottom}),
              (Rect{0, 26, 240, 294}));
    uint32_t bar = d.device.findWindow(u"menu_worker");
    ASSERT_NE(bar, 0u);
    EXPECT_EQ(d.device.window(bar).window.top, 294);
    uint32_t panel = d.device.findWindow(u"SipWndClass");
    EXPECT_TRUE(!panel || !d.device.window(panel).visible);
    // The input panel comes up for the delay field.
    d.tapCentre(d.control(dialog, u"EDIT", kDelay));
    panel = d.device.findWindow(u"SipWndClass");
    EXPECT_TRUE(panel && d.device.window(panel).visible);
}

TEST_F(SettingsDialog, WithAboutOpenTheSettingsCommandBringsAboutForward)
{
    d.run();
    d.command(kAboutCommand);
    std::vector<proto::WindowRecord> shown = d.dialogs();
    ASSERT_EQ(shown.size(), 1u);
    const uint32_t about = shown[0].hwnd;
    EXPECT_EQ(d.device.foreground(), about);

    d.device.run(u"\\Windows\\memo.exe");
    d.device.advance(300ms);
    ASSERT_NE(d.device.foreground(), about);

    d.command(kSettingsCommand);
    EXPECT_EQ(d.device.foreground(), about);
    shown = d.dialogs();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].hwnd, about);

    // About ends with its Done button; then Settings opens.
    d.tapDone();
    EXPECT_TRUE(d.dialogs().empty());
    uint32_t settings = open();
    EXPECT_NE(settings, about);
    EXPECT_EQ(d.control(settings, u"COMBOBOX", kModeList).className, u"COMBOBOX");
}

// The About text, as the dialog shows it.
TEST(AboutDialog, ShowsTheProgramsIconAndItsText)
{
    RunningDknob d;
    d.run();
    d.command(kAboutCommand);
    std::vector<proto::WindowRecord> shown = d.dialogs();
    ASSERT_EQ(shown.size(), 1u);
    std::vector<std::u16string> texts;
    for (const control::WindowInfo& w : d.device.windows().windows)
        if (w.record.parent == shown[0].hwnd && w.record.className == u"STATIC")
            texts.push_back(w.record.text);
    EXPECT_NE(std::find(texts.begin(), texts.end(),
                        u"Deft Knob for Pocket PC\nVersion 2.1 (build 70912)\n"
                        u"Copyright (C) 2003-2007 Velmora\n\n"
                        u"For more software information include update history, please visit: "
                        u"http://www.velmora.example/"),
              texts.end());
    EXPECT_EQ(texts.size(), 2u);   // and the icon
}

struct HeaderCase {
    const char* profile;
    int scale;
};

class SettingsHeader : public ::testing::TestWithParam<HeaderCase> {};

// Dark blue bold text from 8 x scale in a band 24 x scale high, and a black line under it
// across the whole screen; none of it in About.
TEST_P(SettingsHeader, IsDrawnAboveTheControlsOfSettingsOnly)
{
    const HeaderCase c = GetParam();
    RunningDknob d(c.profile);
    d.run();
    for (uint32_t command : {kSettingsCommand, kAboutCommand}) {
        SCOPED_TRACE(command == kSettingsCommand ? "Settings" : "About");
        d.command(command);
        std::vector<proto::WindowRecord> shown = d.dialogs();
        ASSERT_EQ(shown.size(), 1u);
        const int top = shown[0].client.top, s = c.scale;
        Screen screen = d.screenshot();

        int blue = 0, left = screen.width, textTop = screen.height, textBottom = -1;
        for (int y = top; y < top + 24 * s; ++y)
            for (int x = 0; x < screen.width; ++x)
                if (screen.at(x, y) == 0x00009C) {
                    ++blue;
                    left = std::min(left, x);
                    textTop = std::min(textTop, y);
                    textBottom = std::max(textBottom, y);
                }
        auto blackRow = [&](int y) {
            for (int x = 0; x < screen.width; ++x)
                if (screen.at(x, y) != 0) return false;
            return true;
        };
        const bool line = blackRow(top + 24 * s), lineBelow = blackRow(top + 24 * s + 1);

        if (command == kSettingsCommand) {
            EXPECT_GT(blue, 60 * s * s);
            EXPECT_GE(left, 8 * s);
            EXPECT_LE(left, 10 * s);
            // Centred in the band: as much room above the text as below it, give or take.
            EXPECT_LE(std::abs((textTop - top) - (top + 24 * s - 1 - textBottom)), 3 * s);
            EXPECT_TRUE(line);
            EXPECT_FALSE(lineBelow);
            d.tapCentre(d.button(shown[0].hwnd, u"Cancel"));
        } else {
            EXPECT_EQ(blue, 0);
            EXPECT_FALSE(line);
            d.tapDone();
        }
        d.device.advance(300ms);
        ASSERT_TRUE(d.dialogs().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, SettingsHeader,
                         ::testing::Values(HeaderCase{"wm6", 1}, HeaderCase{"wm6-vga", 2}),
                         [](const auto& info) { return info.param.scale == 1 ? "Qvga" : "Vga"; });

// Rows and columns of a window's rectangle where the screen is not white: its text.
struct Ink {
    int left = INT32_MAX, right = -1;
    std::vector<std::pair<int, int>> lines;   // bands of rows with ink, top and bottom (exclusive)
};
Ink InkIn(const Screen& screen, const proto::Rect& r)
{
    Ink ink;
    bool inLine = false;
    for (int y = r.top; y < r.bottom; ++y) {
        bool any = false;
        for (int x = r.left; x < r.right; ++x)
            if ((screen.at(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                any = true;
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x + 1);
            }
        if (any && !inLine) ink.lines.push_back({y, y + 1});
        if (any) ink.lines.back().second = y + 1;
        inLine = any;
    }
    return ink;
}
// The right end of the ink of rows [top, bottom) of the rectangle.
int InkRight(const Screen& screen, const proto::Rect& r, int top, int bottom)
{
    int right = -1;
    for (int y = top; y < bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if ((screen.at(x, y) & 0xFFFFFF) != 0xFFFFFF) right = std::max(right, x + 1);
    return right;
}

class DialogText : public ::testing::TestWithParam<HeaderCase> {};

// The dialogs' templates are laid out for Tahoma 8 points: at 240 x 320 (and at 480 x 640) the
// delay's label shows whole on its one line, and About's web address on a line of its own.
// The templates' sizes are kept: the label stays 113 dialog units wide (6 pixels per 4 units
// at 96 dpi).
TEST_P(DialogText, FitsTheTemplatesAsOnThePlatform)
{
    const HeaderCase c = GetParam();
    const int s = c.scale;
    RunningDknob d(c.profile);
    d.run();
    d.command(kSettingsCommand);
    std::vector<proto::WindowRecord> shown = d.dialogs();
    ASSERT_EQ(shown.size(), 1u);
    proto::Rect label{};
    for (const control::WindowInfo& w : d.device.windows().windows)
        if (w.record.parent == shown[0].hwnd && w.record.text == u"Tap and hold delay (milliseconds):")
            label = w.record.window;
    int width = label.right - label.left;
    EXPECT_LE(width, 170 * s);
    EXPECT_GE(width, 169 * s);
    Screen settings = d.screenshot();
    d.savePng(std::string("settings-") + c.profile);
    Ink ink = InkIn(settings, label);
    ASSERT_EQ(ink.lines.size(), 1u);
    // Cut after "delay" the ink would end near the middle.
    EXPECT_GT(ink.right - label.left, width * 9 / 10);
    d.tapCentre(d.button(shown[0].hwnd, u"Cancel"));
    d.device.advance(300ms);

    d.command(kAboutCommand);
    shown = d.dialogs();
    ASSERT_EQ(shown.size(), 1u);
    proto::Rect about{};
    for (const control::WindowInfo& w : d.device.windows().windows)
        if (w.record.parent == shown[0].hwnd && w.record.className == u"STATIC" && !w.record.text.empty())
            about = w.record.window;
    Screen screen = d.screenshot();
    d.savePng(std::string("about-") + c.profile);
    Ink text = InkIn(screen, about);
    ASSERT_GE(text.lines.size(), 6u);
    // The last line is the address, whole: nearly the static's width, its "/" included.
    auto [top, bottom] = text.lines.back();
    EXPECT_GE(bottom - top, 8 * s);   // a line of letters, not a lone "/"
    EXPECT_GT(InkRight(screen, about, top, bottom) - about.left, (about.right - about.left) * 9 / 10);
    d.tapDone();
}

INSTANTIATE_TEST_SUITE_P(Scales, DialogText,
                         ::testing::Values(HeaderCase{"wm6", 1}, HeaderCase{"wm6-vga", 2}),
                         [](const auto& info) { return info.param.scale == 1 ? "Qvga" : "Vga"; });

struct BarLookCase {
    const char* profile;
    int scale;
    bool blue;   // the Windows Mobile 6 look (CE 5.2), else the classic grey
};
void PrintTo(const BarLookCase& c, std::ostream* out) { *out << c.profile; }

class EmptyMenuBar : public ::testing::TestWithParam<BarLookCase> {};

// Settings' empty menu bar is its own window below it, shown while it is in front: blue from
// CE 5.2 on, grey before.
TEST_P(EmptyMenuBar, HasTheLookOfTheSystemsVersion)
{
    const BarLookCase c = GetParam();
    RunningDknob d(c.profile);
    d.run();
    d.command(kSettingsCommand);
    std::vector<proto::WindowRecord> shown = d.dialogs();
    ASSERT_EQ(shown.size(), 1u);
    proto::WindowRecord bar{};
    for (const control::WindowInfo& w : d.device.windows().windows)
        if (w.record.className == u"menu_worker" && w.record.owner == shown[0].hwnd) bar = w.record;
    ASSERT_NE(bar.hwnd, 0u);
    EXPECT_TRUE(bar.visible);
    Screen screen = d.screenshot();
    d.savePng(std::string("settings-menubar-") + c.profile);
    int blue = 0, all = 0;
    // The left quarter: away from the input panel's button in the middle.
    for (int y = bar.window.top + 1; y < bar.window.bottom; ++y)
        for (int x = bar.window.left; x < bar.window.left + 60 * c.scale; ++x) {
            uint32_t p = screen.at(x, y);
            int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
            blue += b > r + 40 && b > g + 20;
            ++all;
        }
    if (c.blue)
        EXPECT_GT(blue, all * 9 / 10);
    else
        EXPECT_EQ(blue, 0);
    d.tapCentre(d.button(shown[0].hwnd, u"Cancel"));
    d.device.advance(300ms);
    // Gone with the dialog's activation: the Today screen's own bar is back instead.
    for (const control::WindowInfo& w : d.device.windows().windows)
        if (w.record.className == u"menu_worker" && w.record.visible)
            EXPECT_NE(w.record.owner, shown[0].hwnd);
}

INSTANTIATE_TEST_SUITE_P(Profiles, EmptyMenuBar,
                         ::testing::Values(BarLookCase{"wm6", 1, true},
                                           BarLookCase{"wm6-vga", 2, true},
                                           BarLookCase{"wm5", 1, false}),
                         [](const auto& info) {
                             std::string n = info.param.profile;
                             for (char& ch : n) if (ch == '-') ch = '_';
                             return n;
                         });

}  // namespace
