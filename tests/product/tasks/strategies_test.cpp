// Closing and minimizing the device's programs the way each kind of window wants, run by dknob's
// task list in the probe, in device time.
#include "tasks_probe.h"

using namespace product;

namespace {

const uint32_t kDestroy = 0x8000 + 2;

std::string Str(uint32_t v) { return std::to_string(v); }

uint32_t Start(harness::TestDevice& device, const std::u16string& image,
               const std::u16string& args = u"")
{
    uint32_t pid = device.run(image, args);
    device.advance(200ms);
    return pid;
}

class Strategies : public testing::TestWithParam<const char*> {
protected:
    harness::TestDevice device{GetParam()};
    TasksProbe tasks{device};
};

TEST_P(Strategies, TheFileExplorerGetsOnlyTheTaskbarsCornerTap)
{
    uint32_t notes = Start(device, u"\\Windows\\notes.exe");
    uint32_t explorer = Start(device, u"\\Windows\\fexplore.exe");
    const uint32_t window = device.findWindow(u"Explore");
    ASSERT_EQ(device.foreground(), window);
    tasks.run("close " + Str(window));
    // The tap put it behind the others: no WM_CLOSE, which would end it, and no Ctrl+Q, which
    // would have reached Notes.
    device.advance(500ms);
    EXPECT_TRUE(device.isRunning(explorer));
    EXPECT_TRUE(device.isRunning(notes));
    EXPECT_EQ(device.foregroundTitle(), u"Notes");
}

INSTANTIATE_TEST_SUITE_P(Screens, Strategies, testing::Values("wm6", "wm6-vga"));

class Closing : public testing::Test {
protected:
    harness::TestDevice device;
    TasksProbe tasks{device};
};

TEST_F(Closing, ADialogIsAnsweredWithOkAndNothingReachesTheProgramBehindIt)
{
    uint32_t notes = Start(device, u"\\Windows\\notes.exe");
    uint32_t reminder = Start(device, u"\\Windows\\reminder.exe", u"Dentist at 3");
    const uint32_t dialog = device.findWindow(u"Dialog");
    ASSERT_EQ(device.foreground(), dialog);
    tasks.run("close " + Str(dialog));
    EXPECT_EQ(device.waitExit(reminder, 1000ms), 0u);   // its exit code for OK
    device.advance(500ms);
    EXPECT_TRUE(device.isRunning(notes));
}

TEST_F(Closing, ADialogThatSurvivesOkGetsCtrlQAndThenWmClose)
{
    // The Phone is a dialog that is a program of its own: it gets no OK.
    struct Case { std::u16string title; uint32_t oks; };
    for (const Case& c : {Case{u"Settings dialog", 1}, Case{u"Phone", 0}}) {
        SCOPED_TRACE(Narrow(c.title));
        tasks.windows({{u"c", u"Dialog", c.title}});
        const uint32_t window = tasks.find(c.title);
        ASSERT_NE(window, 0u);
        tasks.run("close " + Str(window));
        EXPECT_EQ(tasks.got(c.title, u"Ok"), c.oks);
        EXPECT_EQ(tasks.got(c.title, u"CtrlQ"), 1u);
        EXPECT_EQ(tasks.got(c.title, u"Close"), 1u);
        EXPECT_EQ(tasks.find(c.title), 0u);
    }
}

TEST_F(Closing, AProgramThatRefusesEverythingLeavesTheNextProgramOrTheDesktopInFront)
{
    uint32_t stubborn = Start(device, u"\\Windows\\stubborn.exe");
    const uint32_t window = device.findWindow(u"StubbornWindow");
    tasks.refresh();
    tasks.run("close " + Str(window));
    EXPECT_TRUE(device.isRunning(stubborn));
    EXPECT_EQ(device.foreground(), device.windows().desktop);   // nothing else is listed

    uint32_t notes = Start(device, u"\\Windows\\notes.exe");
    tasks.run("foreground " + Str(window));
    tasks.refresh();
    tasks.run("close " + Str(window));
    EXPECT_TRUE(device.isRunning(stubborn));
    EXPECT_TRUE(device.isRunning(notes));   // Ctrl+Q went to the stubborn program
    EXPECT_EQ(device.foregroundTitle(), u"Notes");
}

TEST_F(Closing, KeysAreTypedOnlyIntoTheWindowBeingClosed)
{
    // The window hands the activation on to the bystander, which would quit on Ctrl+Q.
    tasks.windows({{u"q", u"", u"Bystander"}, {u"a", u"", u"Hands on"}});
    tasks.run("close " + Str(tasks.find(u"Hands on")));
    EXPECT_EQ(tasks.got(u"Bystander", u"CtrlQ"), 0u);
    EXPECT_NE(tasks.find(u"Bystander"), 0u);
    EXPECT_EQ(tasks.got(u"Hands on", u"Close"), 1u);
}

TEST_F(Closing, TheDesktopIsNeverClosed)
{
    const uint32_t desktop = device.windows().desktop;
    ASSERT_EQ(device.foreground(), desktop);
    tasks.run("close " + Str(desktop));
    EXPECT_EQ(device.foreground(), desktop);
    EXPECT_EQ(device.window(desktop).hwnd, desktop);
}

TEST_F(Closing, MinimizingAnswersDialogsAndTapsTheCornerForTheRest)
{
    // A dialog without a title is answered with OK.
    tasks.windows({{u"", u"Dialog", u""}});
    uint32_t untitled = 0;
    for (const control::WindowInfo& w : device.windows().windows)
        if (w.record.className == u"Dialog" && w.record.text.empty()) untitled = w.record.hwnd;
    ASSERT_NE(untitled, 0u);
    tasks.run("minimize " + Str(untitled));
    EXPECT_EQ(tasks.got(u"", u"Ok"), 1u);

    // The Phone goes behind the others, still running.
    uint32_t phone = Start(device, u"\\Windows\\cprog.exe");
    const uint32_t phoneWindow = device.foreground();
    ASSERT_EQ(device.foregroundTitle(), u"Phone");
    tasks.run("minimize " + Str(phoneWindow));
    EXPECT_TRUE(device.isRunning(phone));
    EXPECT_NE(device.foreground(), phoneWindow);

    // A program behind another is brought forward first, so that it is the one the tap puts
    // away.
    uint32_t notes = Start(device, u"\\Windows\\notes.exe");
    uint32_t memo = Start(device, u"\\Windows\\memo.exe");
    ASSERT_EQ(device.foregroundTitle(), u"Memo");
    tasks.run("minimize " + Str(device.findWindow(u"NotesWindow")));
    EXPECT_TRUE(device.isRunning(notes));
    EXPECT_TRUE(device.isRunning(memo));
    EXPECT_EQ(device.foregroundTitle(), u"Memo");
    std::vector<uint32_t> order;
    for (const control::WindowInfo& w : device.windows().windows)
        if (w.record.parent == 0 && (w.record.text == u"Notes" || w.record.text == u"Memo"))
            order.push_back(w.record.hwnd);
    EXPECT_EQ(order, (std::vector<uint32_t>{device.findWindow(u"MemoWindow"),
                                            device.findWindow(u"NotesWindow")}));
}

TEST_F(Closing, CloseAllLeavesKeepAliveProgramsRunning)
{
    uint32_t notes = Start(device, u"\\Windows\\notes.exe");
    tasks.windows({{u"c", u"", u"Keeper one"}});
    tasks.windows({{u"c", u"", u"Keeper two"}});
    for (const char16_t* keeper : {u"Keeper one", u"Keeper two"})
        tasks.run("flags 1 " + Str(tasks.find(keeper)));
    tasks.run("closeall", 5000ms);
    EXPECT_EQ(device.waitExit(notes, 100ms), 0u);
    for (const char16_t* keeper : {u"Keeper one", u"Keeper two"}) {
        EXPECT_NE(tasks.find(keeper), 0u);
        EXPECT_EQ(tasks.got(keeper, u"Close"), 0u);
    }
    EXPECT_EQ(tasks.tasks().size(), 2u);
}

TEST_F(Closing, CloseAllTriesRefusingProgramsThreeTimesEachAtMost)
{
    const std::u16string names[] = {u"Refuser 1", u"Refuser 2", u"Refuser 3", u"Refuser 4"};
    for (const std::u16string& name : names) tasks.windows({{u"", u"", name}});
    tasks.run("closeall", 10000ms);
    uint32_t attempts = 0;
    for (const std::u16string& name : names) {
        EXPECT_NE(tasks.find(name), 0u);
        EXPECT_LE(tasks.got(name, u"Close"), 3u) << Narrow(name);
        attempts += tasks.got(name, u"Close");
    }
    EXPECT_EQ(attempts, 12u);   // 3 x the four programs it started with
}

TEST_F(Closing, CloseAllKnowsTheKeptProgramByProcessAndTitle)
{
    tasks.windows({{u"c", u"", u"Other view"}, {u"c", u"", u"Kept"}, {u"c", u"", u"Kept"}});
    std::vector<Task> list = tasks.refresh();
    ASSERT_EQ(list.size(), 2u);
    const size_t kept = list[0].title == u"Kept" ? 0 : 1;
    ASSERT_EQ(list[kept].title, u"Kept");
    tasks.run("keep " + std::to_string(kept));
    // The kept copy's window goes; the program's other window of that title stays kept.
    device.post(list[kept].window, kDestroy);
    device.advance(100ms);
    tasks.run("closeall kept", 5000ms);
    EXPECT_EQ(tasks.find(u"Other view"), 0u);
    EXPECT_EQ(tasks.got(u"Other view", u"Close"), 1u);
    EXPECT_NE(tasks.find(u"Kept"), 0u);
    EXPECT_EQ(tasks.got(u"Kept", u"Close"), 0u);
}

}  // namespace
