// A dialog built from a template like the product's settings dialog: check boxes, drop-down
// lists, a limited edit field with the input panel, OK and Cancel, Enter and Escape, and the
// Pocket PC full-screen set-up with the caption ok in the shell's taskbar.
#include "ui_test.h"

using namespace uitest;

namespace {

constexpr int kModeList = 1008, kDelayField = 1004;

class SettingsDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        pid = device.run(kProgram, u"dialog");
        dialog = device.findWindow(u"Dialog");
        ASSERT_NE(dialog, 0u);
    }

    proto::WindowRecord button(const std::u16string& title)
    {
        return Child(device, dialog, u"BUTTON", &title);
    }
    proto::WindowRecord control(std::u16string_view className, int id)
    {
        return Child(device, dialog, className, nullptr, id);
    }
    std::u16string delayText() { return device.window(control(u"EDIT", kDelayField).hwnd).text; }
    bool panelUp()
    {
        uint32_t panel = device.findWindow(u"SipWndClass");
        return panel && device.window(panel).visible;
    }

    TestDevice device;
    uint32_t pid = 0;
    uint32_t dialog = 0;
};

TEST_F(SettingsDialog, FillsTheScreenBelowTheTaskbarAboveAnEmptyMenuBar)
{
    proto::WindowRecord d = device.window(dialog);
    EXPECT_EQ(BoxOf(d), (Box{0, 26, 240, 294}));
    EXPECT_TRUE(d.exStyle & kWsExCaptionOkButton);
    EXPECT_EQ(device.foreground(), dialog);
    EXPECT_EQ(BoxOf(device.window(device.findWindow(u"menu_worker"))), (Box{0, 294, 240, 320}));
    EXPECT_FALSE(panelUp());
    // The combo boxes shrink to their fields; the icon static takes its icon's size.
    EXPECT_LT(control(u"COMBOBOX", kModeList).window.bottom, button(u"OK").window.top);
    EXPECT_EQ(Reported(device, u"HasIcon"), 1u);
    EXPECT_EQ(Reported(device, u"IconWidth"), 32u);
}

TEST_F(SettingsDialog, TapsCheckChooseAndTypeNoFurtherThanTheLimit)
{
    TapCentre(device, button(u"Auto Start"));

    TapCentre(device, control(u"COMBOBOX", kModeList));
    std::vector<proto::WindowRecord> lists = Shown(device, u"ComboLBox");
    ASSERT_EQ(lists.size(), 1u);
    int row = int(Reported(device, u"ItemHeight"));
    device.tap(lists[0].window.left + 10, lists[0].window.top + 1 + row / 2);   // the first item
    EXPECT_TRUE(Shown(device, u"ComboLBox").empty());
    EXPECT_EQ(device.window(control(u"COMBOBOX", kModeList).hwnd).text, u"Cover Full Title Bar");

    TapCentre(device, control(u"EDIT", kDelayField));
    ASSERT_TRUE(panelUp());
    proto::WindowRecord panel = device.window(device.findWindow(u"SipWndClass"));
    // The panel's "1" key, after Esc: the second of the top row's fourteen.
    device.tap(panel.window.left + 26, panel.window.top + 6);
    EXPECT_EQ(delayText(), u"4001");
    device.type(u"5");   // a fifth character does not fit
    EXPECT_EQ(delayText(), u"4001");

    TapCentre(device, button(u"Battery Status"));   // away from the field: the panel goes down
    EXPECT_FALSE(panelUp());
    TapCentre(device, button(u"OK"));
    EXPECT_EQ(device.waitExit(pid), 1u);
    EXPECT_EQ(Reported(device, u"AutoStart"), 1u);
    EXPECT_EQ(Reported(device, u"Battery"), 0u);
    EXPECT_EQ(Reported(device, u"ShowBar"), 0u);
    EXPECT_EQ(Reported(device, u"Mode"), 0u);
    EXPECT_EQ(Reported(device, u"Action"), 1u);
    EXPECT_EQ(device.regString(kReport, u"Delay"), u"4001");
    EXPECT_EQ(Reported(device, u"DelayValue"), 4001u);
}

TEST_F(SettingsDialog, KeysMoveTheFocusInTabOrderSpaceChecksAndEnterIsOk)
{
    device.keyPress(kVkSpace);   // the first tab stop, "Auto Start", has the focus
    device.keyPress(kVkTab);
    device.keyPress(kVkSpace);   // "Show Task Bar on Start"
    device.keyPress(kVkTab);     // the delay field, its text selected
    device.type(u"77");
    device.keyPress(kVkTab);     // "Battery Status"
    device.keyPress(kVkDown);    // arrows stay within a group of one
    device.keyPress(kVkReturn);
    EXPECT_EQ(device.waitExit(pid), 1u);
    EXPECT_EQ(Reported(device, u"AutoStart"), 1u);
    EXPECT_EQ(Reported(device, u"ShowBar"), 1u);
    EXPECT_EQ(Reported(device, u"Battery"), 1u);
    EXPECT_EQ(device.regString(kReport, u"Delay"), u"77");
}

TEST_F(SettingsDialog, EscapeAndCancelEndItWithIdCancelAndTheCaptionOkWithIdOk)
{
    device.keyPress(kVkEscape);
    EXPECT_EQ(device.waitExit(pid), 2u);
    EXPECT_FALSE(device.regDword(kReport, u"AutoStart"));

    pid = device.run(kProgram, u"dialog");
    dialog = device.findWindow(u"Dialog");
    TapCentre(device, button(u"Cancel"));
    EXPECT_EQ(device.waitExit(pid), 2u);

    pid = device.run(kProgram, u"dialog");
    proto::WindowRecord bar = device.window(device.findWindow(u"HHTaskBar"));
    device.tap(bar.window.right - 13, 13);   // "ok" at the taskbar's right end
    EXPECT_EQ(device.waitExit(pid), 1u);
    EXPECT_EQ(Reported(device, u"AutoStart"), 0u);
}

}  // namespace
