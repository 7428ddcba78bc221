// The two ways a program gives up its selection: Memo's edit control on Ctrl+C, and the Forms
// page only on its copy commands.
#include "scenario.h"

using namespace harness;
using namespace peers;

namespace {

// A failed read is recorded without ending the test, and the text comes back as the call left it.
std::u16string Clipboard(TestDevice& device)
{
    std::u16string text;
    EXPECT_TRUE(device.control().clipboardGet(&text).ok);
    return text;
}

// Control stays down while C is pressed, so the two arrive as a chord, and is released so that
// later keys are plain.
void CtrlC(TestDevice& device)
{
    device.key(kVkControl, true);
    device.keyPress('C');
    device.key(kVkControl, false);
}

}  // namespace

TEST(Clipboard, MemoCopiesItsSelectionOnCtrlC)
{
    TestDevice device;
    ASSERT_TRUE(device.control().clipboardSet(u"before").ok);
    // The selection runs from character 6 up to but not including 11, so it holds "world" without
    // the comma.
    uint32_t pid = device.run(u"\\Windows\\memo.exe", u"-select 6 11 Hello world, again");
    device.advance(200ms);
    // The key calls name no window, so Memo has to be in front before any are sent.
    ASSERT_EQ(ForegroundPid(device), pid);
    CtrlC(device);
    device.advance(100ms);
    EXPECT_EQ(Clipboard(device), u"world");

    // Ctrl+A then Ctrl+C takes everything; Ctrl+Q still ends the editor.
    device.key(kVkControl, true);
    device.keyPress('A');
    device.keyPress('C');
    device.key(kVkControl, false);
    device.advance(100ms);
    EXPECT_EQ(Clipboard(device), u"Hello world, again");
    CtrlQ(device);
    EXPECT_EQ(device.waitExit(pid, 1000ms), 0u);
}

TEST(Clipboard, MemoWithNothingSelectedLeavesTheClipboardAlone)
{
    TestDevice device;
    ASSERT_TRUE(device.control().clipboardSet(u"before").ok);
    device.run(u"\\Windows\\memo.exe", u"Hello world");
    device.advance(200ms);
    CtrlC(device);
    device.advance(100ms);
    EXPECT_EQ(Clipboard(device), u"before");
}

TEST(Clipboard, FormsPageCopiesOnItsCommandsOnly)
{
    TestDevice device;
    uint32_t pid = device.run(u"\\Windows\\forms.exe", u"-select 6 11 Hello world of forms");
    device.advance(200ms);
    uint32_t page = WindowOf(device, pid, u"ASFORM");
    ASSERT_NE(page, 0u);

    // command is the wParam of WM_COMMAND: the id in the low word, the notification code in the
    // high word. 0x000156BA is code 1, an accelerator, with id 0x56BA, which is 22202; plain 22202
    // has code 0 and must not copy.
    struct Case { const char* what; bool ctrlC; uint64_t command; bool copies; };
    const Case cases[] = {
        {"Ctrl+C", true, 0, false},
        {"Edit > Copy", false, 5022, true},
        {"the copy accelerator", false, 0x000156BA, true},
        {"the accelerator's id without its code", false, 22202, false},
        {"another command", false, 5023, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reset for each case, or the "world" copied by one would hide a later case that copies
        // nothing.
        ASSERT_TRUE(device.control().clipboardSet(u"before").ok);
        if (c.ctrlC) CtrlC(device); else device.post(page, kWmCommand, c.command);
        device.advance(100ms);
        EXPECT_EQ(Clipboard(device), c.copies ? u"world" : u"before");
    }
}

TEST(Clipboard, ATapOnTheFormsPageSelectsTheWordUnderIt)
{
    TestDevice device;
    uint32_t pid = device.run(u"\\Windows\\forms.exe", u"Pressure normal");
    device.advance(200ms);
    uint32_t page = WindowOf(device, pid, u"ASFORM");
    ASSERT_NE(page, 0u);
    proto::WindowRecord r = device.window(page);
    device.tap(r.client.left + 8, r.client.top + 8);   // on the first word
    device.advance(100ms);
    // The tap only makes the selection; the command is what puts it on the clipboard.
    device.post(page, kWmCommand, 5022);
    device.advance(100ms);
    EXPECT_EQ(Clipboard(device), u"Pressure");
}
