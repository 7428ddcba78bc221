// Each peer program answers Ctrl+Q, WM_CLOSE and IDOK the way the kind of program it stands for
// does: the table says whether the program has ended a second after each.
#include "scenario.h"

using namespace harness;
using namespace peers;

namespace {

// Each flag is true if the process must be gone one second after that action, and false if it must
// still be running.
struct Peer {
    std::u16string image, args;
    std::u16string className;   // the window that gets WM_CLOSE and IDOK
    bool endsOnCtrlQ, endsOnClose, endsOnOk;
};

// The flags run in the order Ctrl+Q, WM_CLOSE, IDOK. Pocket Outlook has two rows because its
// argument decides the class of the window to look for. A class name that doesn't match the
// program's window fails the test before any action is sent.
const Peer kPeers[] = {
    {u"\\Windows\\notes.exe", u"", u"NotesWindow", true, true, false},
    {u"\\Windows\\sticky.exe", u"", u"StickyNote", false, true, false},
    {u"\\Windows\\stubborn.exe", u"", u"StubbornWindow", false, false, false},
    {u"\\Windows\\memo.exe", u"", u"MemoWindow", true, true, false},
    {u"\\Windows\\forms.exe", u"", u"FormsFrame", true, true, false},
    {u"\\Windows\\owner.exe", u"", u"OwnerPage", false, true, true},
    {u"\\Windows\\reminder.exe", u"", u"Dialog", false, true, true},
    {u"\\Windows\\poutlook.exe", u"contacts", u"Contacts", false, true, false},
    {u"\\Windows\\poutlook.exe", u"calendar", u"Calendar", false, true, false},
    {u"\\Windows\\fexplore.exe", u"", u"Explore", false, true, false},
    {u"\\Windows\\cprog.exe", u"", u"Dialog", false, true, false},
    {u"\\Program Files\\Lexicard\\lexicard.exe", u"", u"WCE_VelmoraQuickLookup", false, true,
     false},
    {u"\\Windows\\peghelp.exe", u"file:peghelp.htm", u"PegHelp", true, true, false},
    {u"\\Windows\\ctlpnl.exe", u"cplmain.cpl,4,2", u"CtlPnlRunningPrograms", false, true, true},
};

enum class Action { CtrlQ, Close, Ok };

// IDOK is the fallback branch here and in Name, so a new Action needs its own case in both, or it
// would be judged and reported as IDOK.
bool Expected(const Peer& peer, Action action)
{
    return action == Action::CtrlQ ? peer.endsOnCtrlQ
         : action == Action::Close ? peer.endsOnClose : peer.endsOnOk;
}

const char* Name(Action action)
{
    return action == Action::CtrlQ ? "Ctrl+Q" : action == Action::Close ? "WM_CLOSE" : "IDOK";
}

}  // namespace

TEST(PeerPrograms, AnswerCtrlQCloseAndOkAsTheirKindDoes)
{
    TestDevice device;
    for (const Peer& peer : kPeers) {
        // Each action gets a fresh process, because the one before may have ended the program.
        for (Action action : {Action::CtrlQ, Action::Close, Action::Ok}) {
            SCOPED_TRACE(Narrow(peer.image + u" " + peer.args) + " " + Name(action));
            uint32_t pid = device.run(peer.image, peer.args);
            device.advance(200ms);
            uint32_t hwnd = WindowOf(device, pid, peer.className);
            ASSERT_NE(hwnd, 0u) << "no window of class " << Narrow(peer.className);
            // CtrlQ is given no window, unlike the two posted messages, so the program has to be
            // in front for the keys to reach it.
            ASSERT_EQ(ForegroundPid(device), pid) << "the program did not come to the front";
            switch (action) {
            case Action::CtrlQ: CtrlQ(device); break;
            case Action::Close: device.post(hwnd, kWmClose); break;
            case Action::Ok: device.post(hwnd, kWmCommand, kIdOk); break;
            }
            device.advance(1000ms);
            EXPECT_EQ(!device.isRunning(pid), Expected(peer, action));
            // Runs whether or not the program has ended. A survivor would spoil the next round:
            // the help viewer and the dictionary, for example, hand a second start to the running
            // copy and exit.
            Kill(device, pid);
        }
    }
}

TEST(PeerPrograms, TheStubbornProgramEndsByItsOwnExitButton)
{
    TestDevice device;
    uint32_t pid = device.run(u"\\Windows\\stubborn.exe");
    device.advance(200ms);
    uint32_t frame = WindowOf(device, pid, u"StubbornWindow");
    ASSERT_NE(frame, 0u);
    uint32_t exitButton = 0;
    // The button is known by its parent and its text together, as another window could also read
    // "Exit". A handle of 0 afterwards means none was found.
    for (const control::WindowInfo& w : device.windows().windows)
        if (w.record.parent == frame && w.record.text == u"Exit") exitButton = w.record.hwnd;
    ASSERT_NE(exitButton, 0u);
    proto::WindowRecord button = device.window(exitButton);
    // Taps the middle of the button's rectangle, so the program is ended through its own control
    // and not by a message posted to the frame.
    device.tap((button.window.left + button.window.right) / 2,
               (button.window.top + button.window.bottom) / 2);
    EXPECT_EQ(device.waitExit(pid, 2000ms), 0u);
}

TEST(PeerPrograms, ReminderEndsWithWhatWasChosen)
{
    TestDevice device;
    struct Case { uint32_t message, wParam, exitCode; };
    // The exit code tells the three endings apart: IDOK gives 0, WM_CLOSE gives 1 and command 1001
    // gives 2. Each case ends its process, so the loop starts a new one.
    const Case cases[] = {{kWmCommand, kIdOk, 0}, {kWmClose, 0, 1}, {kWmCommand, 1001, 2}};
    for (const Case& c : cases) {
        uint32_t pid = device.run(u"\\Windows\\reminder.exe", u"Dentist at 3");
        device.advance(200ms);
        uint32_t dialog = WindowOf(device, pid, u"Dialog");
        ASSERT_NE(dialog, 0u);
        // The title is fixed; the argument "Dentist at 3" does not appear in it.
        EXPECT_EQ(device.window(dialog).text, u"Reminder");
        device.post(dialog, c.message, c.wParam);
        EXPECT_EQ(device.waitExit(pid, 2000ms), c.exitCode);
    }
}
