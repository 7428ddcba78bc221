// Message boxes answered by taps and keys, with and without an owner, and broken templates and
// oversized texts that must fail or be cut rather than crash or overrun.
#include "ui_test.h"

using namespace uitest;

namespace {

constexpr uint32_t kIdOk = 1, kIdYes = 6, kIdNo = 7;

TEST(MessageBox, AnsweredYesByATapNoByEnterOnTheDefaultAndOkByEscape)
{
    TestDevice device;
    uint32_t pid = device.run(kProgram, u"msgbox");
    std::u16string title = u"Soft Reset";
    uint32_t box = device.findWindow(u"Dialog", &title);
    ASSERT_NE(box, 0u);
    EXPECT_TRUE(device.window(box).exStyle & kWsExTopmost);
    EXPECT_EQ(device.foreground(), box);
    uint32_t owner = device.findWindow(u"BoxOwner");
    EXPECT_FALSE(device.window(owner).enabled);   // the owner waits while its box is open
    device.advance(300ms);
    EXPECT_EQ(Reported(device, u"OwnerEnabledDuring"), 0u);
    std::u16string yes = u"Yes";
    TapCentre(device, Child(device, box, u"BUTTON", &yes));
    EXPECT_EQ(Reported(device, u"First"), kIdYes);
    EXPECT_EQ(Reported(device, u"OwnerEnabledAfter"), 1u);

    title = u"Again";   // no owner; its default is the second button, No
    ASSERT_NE(device.findWindow(u"Dialog", &title), 0u);
    device.keyPress(kVkReturn);
    EXPECT_EQ(Reported(device, u"Second"), kIdNo);

    title = u"Note";
    ASSERT_NE(device.findWindow(u"Dialog", &title), 0u);
    device.keyPress(kVkEscape);
    EXPECT_EQ(Reported(device, u"Third"), kIdOk);
    EXPECT_EQ(device.waitExit(pid), 0u);
}

TEST(BadInput, BrokenTemplatesFailToLoadAndLongTextsAreCut)
{
    TestDevice device;
    uint32_t pid = device.run(kProgram, u"bad");
    EXPECT_EQ(device.waitExit(pid), 0u);
    constexpr uint32_t kFailed = 0xFFFFFFFF, kErrorInvalidData = 13;
    EXPECT_EQ(Reported(device, u"TruncatedDialog"), kFailed);
    EXPECT_EQ(Reported(device, u"TruncatedDialogError"), kErrorInvalidData);
    EXPECT_EQ(Reported(device, u"InconsistentDialog"), kFailed);
    EXPECT_EQ(Reported(device, u"TruncatedIndirect"), kFailed);
    EXPECT_EQ(Reported(device, u"TruncatedModeless"), 1u);
    EXPECT_EQ(Reported(device, u"NullTemplate"), kFailed);
    EXPECT_EQ(Reported(device, u"TruncatedMenu"), 1u);
    EXPECT_EQ(Reported(device, u"TruncatedMenuError"), kErrorInvalidData);
    // A sound menu resource next to them loads with its separator and checked item.
    EXPECT_EQ(Reported(device, u"LoadedItems"), 3u);
    EXPECT_EQ(Reported(device, u"LoadedChecked"), 8u);
    EXPECT_EQ(Reported(device, u"LoadedSecondId"), 402u);

    EXPECT_EQ(Reported(device, u"MenuCopied"), 15u);
    EXPECT_EQ(Reported(device, u"MenuTerminated"), 1u);
    EXPECT_EQ(Reported(device, u"MenuUntouched"), 1u);
    EXPECT_EQ(Reported(device, u"MenuStoredLength"), 1024u);
    EXPECT_EQ(Reported(device, u"EditLength"), 32767u);
    EXPECT_EQ(Reported(device, u"EditCopied"), 7u);
    EXPECT_EQ(Reported(device, u"EditTerminated"), 1u);
    EXPECT_EQ(Reported(device, u"EditUntouched"), 1u);
    EXPECT_EQ(device.regString(kReport, u"EditLimited"), u"1234");
}

}  // namespace
