// A multi-line edit field: words wrap at its edge, Enter breaks the line, and the caret keys
// move by lines. Beside it, tap-and-hold told apart from a tap.
#include "ui_test.h"

using namespace uitest;

namespace {

constexpr uint8_t kVkEnd = 0x23;   // VK_END

TEST(MultiLineEdit, WrapsWordsBreaksLinesOnEnterAndMovesUpALine)
{
    TestDevice device;
    device.run(kProgram, u"memo");
    device.type(u"one two three four five six");
    uint32_t wrapped = Reported(device, u"Lines");
    EXPECT_GE(wrapped, 2u);   // 100 pixels hold a few words per line
    device.type(u"\nx");
    EXPECT_EQ(Reported(device, u"Lines"), wrapped + 1);
    device.keyPress(kVkUp);    // to the last line of the first paragraph
    device.keyPress(kVkEnd);
    device.type(u"y");
    uint32_t edit = device.findWindow(u"EDIT");
    EXPECT_EQ(device.window(edit).text, u"one two three four five sixy\r\nx");
    EXPECT_EQ(Reported(device, u"Caret"), 28u);
}

TEST(Gesture, AHoldIsTapAndHoldAndATapIsNot)
{
    TestDevice device;
    device.run(kProgram, u"memo");   // its frame asks about gestures outside the field
    constexpr uint32_t kContextMenu = 1000;
    device.tap(200, 250);
    EXPECT_EQ(Reported(device, u"Gesture"), 0u);
    EXPECT_EQ(Reported(device, u"Ups"), 1u);   // the tap's lift still reaches the window
    device.hold(200, 250, 600ms);
    EXPECT_EQ(Reported(device, u"Gesture"), kContextMenu);
    device.hold(200, 250, 300ms);
    EXPECT_EQ(Reported(device, u"Gesture"), 0u);
}

}  // namespace
