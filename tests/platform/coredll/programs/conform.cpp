// A device program for the conformance suite: it runs each case of its table, writes down what
// the window procedures received (in order) or what the calls returned, and leaves each result
// under HKEY_CURRENT_USER\Software\Conformance, one value per case, for the test to compare with
// what the platform documents.
#include <windows.h>

#include <stdlib.h>
#include <string.h>

namespace {

// Runs a table of small cases against the windowing, drawing, text, time, clipboard and registry
// calls and stores one line of text for each. WinMain opens the report key, registers the class
// served by ConformProc and runs the cases one after another. A case usually makes its windows,
// calls Begin to start an empty log, acts, and calls End to store the log and destroy the windows.
// Messages and call results both pass through Append, so they share one comma-separated string in
// the order they happened. The log, labels and knobs are plain globals shared by the cases, so
// cases can't overlap.
HINSTANCE g_instance;
HKEY g_report;
const WCHAR kClass[] = TEXT("ConformWindow");

// ---- the log of what the window procedures received ---------------------------------------

WCHAR g_log[4096];
// Off outside Begin and End, so messages from setting up and tearing down windows stay out of the
// result.
bool g_logging;

struct Label {
    HWND hwnd;
    // Labels are copied in without a length check, so a label can have at most seven characters
    // plus the terminator.
    WCHAR name[8];
};
// Filled as windows appear during a case and emptied by End. A destroyed window keeps its entry
// until then, so its last messages still carry its name.
Label g_labels[16];
int g_labelCount;
WCHAR g_nextLabel[8];   // the label of the window being created

// What the procedures do besides logging, for the cases that change a message.
struct Knobs {
    int changingWidth;          // nonzero: WM_WINDOWPOSCHANGING sets cx to this
    bool takeChanged;           // WM_WINDOWPOSCHANGED handled without DefWindowProc
    DWORD stripStyle;           // WM_STYLECHANGING removes these bits from the new style
} g_knobs;

// Adds one entry, with a comma before it unless it is the first. The 2 stands for the comma and
// the terminator; an entry that might not fit is dropped whole, as with 4090 characters used and 4
// to add, where the sum reaches 4096.
void Append(LPCWSTR text)
{
    if (!g_logging) return;
    size_t used = wcslen(g_log), add = wcslen(text);
    if (used + add + 2 >= sizeof g_log / sizeof g_log[0]) return;
    if (used) wcscat(g_log, TEXT(","));
    wcscat(g_log, text);
}

// Finds a window's label, or gives it the pending one. Messages arrive while CreateWindowExW is
// still running, before Make knows the handle, so the first logged message from an unknown window
// claims g_nextLabel. With no pending label, or with all 16 slots taken, the answer is "?".
LPCWSTR LabelOf(HWND hwnd)
{
    for (int i = 0; i < g_labelCount; ++i)
        if (g_labels[i].hwnd == hwnd) return g_labels[i].name;
    if (g_labelCount < 16 && g_nextLabel[0]) {
        g_labels[g_labelCount].hwnd = hwnd;
        wcscpy(g_labels[g_labelCount].name, g_nextLabel);
        return g_labels[g_labelCount++].name;
    }
    return TEXT("?");
}

// Writes the known flags in table order and whatever bits are left as hex: SWP_NOSIZE,
// SWP_NOZORDER and an unlisted 0x400 give "NOSIZE|NOZORDER|0x400". The longest result, all seven
// names plus eight hex digits, takes 76 characters with the terminator, so the caller's buffer
// must hold that many.
void FlagNames(UINT flags, LPWSTR out)
{
    static const struct { UINT flag; LPCWSTR name; } kNames[] = {
        {SWP_NOSIZE, TEXT("NOSIZE")}, {SWP_NOMOVE, TEXT("NOMOVE")},
        {SWP_NOZORDER, TEXT("NOZORDER")}, {SWP_NOREDRAW, TEXT("NOREDRAW")},
        {SWP_NOACTIVATE, TEXT("NOACTIVATE")}, {SWP_SHOWWINDOW, TEXT("SHOWWINDOW")},
        {SWP_HIDEWINDOW, TEXT("HIDEWINDOW")},
    };
    out[0] = 0;
    for (const auto& n : kNames) {
        if (!(flags & n.flag)) continue;
        if (out[0]) wcscat(out, TEXT("|"));
        wcscat(out, n.name);
        // Clearing each named bit is what leaves only the unnamed ones for the hex part below.
        flags &= ~n.flag;
    }
    if (flags) {
        WCHAR rest[16];
        wsprintfW(rest, TEXT("%s0x%X"), out[0] ? TEXT("|") : TEXT(""), flags);
        wcscat(out, rest);
    }
}

// LabelOf runs even while logging is off; that is how a window created before Begin gets its
// label.
void Log(HWND hwnd, LPCWSTR what)
{
    WCHAR entry[128];
    wsprintfW(entry, TEXT("%s:%s"), LabelOf(hwnd), what);
    Append(entry);
}

// Set in WinMain before any window exists, since ConformProc compares against it on every message.
DWORD g_mainThread;
bool g_offThread;   // a procedure ran on a thread that is not the windows' own

// Logs each message that isn't filtered out at the top, then either answers it here or passes it
// to DefWindowProcW. The knobs let a case alter the answer; with all of them zero the procedure
// changes nothing in the structures it is handed.
LRESULT CALLBACK ConformProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    WCHAR what[96];
    if (GetCurrentThreadId() != g_mainThread) g_offThread = true;
    switch (msg) {
    // Painting, text reads and the device's broadcasts are not what the cases look at.
    case WM_PAINT: case WM_ERASEBKGND: case WM_GETTEXT: case WM_GETTEXTLENGTH: case WM_TIMER:
    case WM_SETTINGCHANGE: case WM_SYSCOLORCHANGE: case WM_TIMECHANGE:
    case WM_CTLCOLORSTATIC: case WM_CTLCOLORBTN: case WM_CTLCOLORDLG: case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
        return DefWindowProcW(hwnd, msg, wp, lp);
    case WM_CREATE: Log(hwnd, TEXT("create")); return 0;
    case WM_USER + 1: PostQuitMessage(0); return 0;   // the other thread is done
    case WM_DESTROY: Log(hwnd, TEXT("destroy")); return 0;
    case WM_SIZE:
        wsprintfW(what, TEXT("size(%d,%d)"), int(LOWORD(lp)), int(HIWORD(lp)));
        Log(hwnd, what);
        return 0;
    case WM_MOVE:
        // Coordinates can be negative, so each half goes through short: 0xFFFB is -5, not 65531.
        // The sizes above have no sign and need no such step.
        wsprintfW(what, TEXT("move(%d,%d)"), int(short(LOWORD(lp))), int(short(HIWORD(lp))));
        Log(hwnd, what);
        return 0;
    case WM_SHOWWINDOW:
        wsprintfW(what, TEXT("showwindow(%d)"), int(wp));
        Log(hwnd, what);
        return 0;
    case WM_WINDOWPOSCHANGING:
    case WM_WINDOWPOSCHANGED: {
        auto* pos = reinterpret_cast<WINDOWPOS*>(lp);
        // The 80 characters cover FlagNames' longest output, and what[96] still has room for
        // "changing(" and the closing bracket around it.
        WCHAR flags[80];
        FlagNames(pos->flags, flags);
        wsprintfW(what, TEXT("%s(%s)"), msg == WM_WINDOWPOSCHANGING ? TEXT("changing")
                                                                     : TEXT("changed"), flags);
        Log(hwnd, what);
        // The system reads the structure back after this message, so the new cx becomes the
        // window's real width. DefWindowProcW below sees the changed value too.
        if (msg == WM_WINDOWPOSCHANGING && g_knobs.changingWidth) pos->cx = g_knobs.changingWidth;
        // DefWindowProcW is what turns WM_WINDOWPOSCHANGED into WM_MOVE and WM_SIZE, so returning
        // early keeps those two from being sent.
        if (msg == WM_WINDOWPOSCHANGED && g_knobs.takeChanged) return 0;
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
    case WM_ACTIVATE:
        wsprintfW(what, TEXT("activate(%d)"), int(LOWORD(wp)));
        Log(hwnd, what);
        return 0;
    case WM_SETFOCUS: Log(hwnd, TEXT("setfocus")); return 0;
    case WM_KILLFOCUS: Log(hwnd, TEXT("killfocus")); return 0;
    case WM_ENABLE:
        wsprintfW(what, TEXT("enable(%d)"), int(wp));
        Log(hwnd, what);
        return 0;
    case WM_SETTEXT:
        Log(hwnd, TEXT("settext"));
        return DefWindowProcW(hwnd, msg, wp, lp);
    case WM_STYLECHANGING:
    case WM_STYLECHANGED: {
        // wp says which style is changing: -16 for GWL_STYLE and -20 for GWL_EXSTYLE, hence the
        // signed conversion.
        wsprintfW(what, TEXT("%s(%d)"), msg == WM_STYLECHANGING ? TEXT("stylechanging")
                                                                 : TEXT("stylechanged"), int(wp));
        Log(hwnd, what);
        auto* ss = reinterpret_cast<STYLESTRUCT*>(lp);
        // Only the first of the two messages can still change the style. With stripStyle at zero
        // the mask is all ones and the new style passes as it is.
        if (msg == WM_STYLECHANGING) ss->styleNew &= ~g_knobs.stripStyle;
        return 0;
    }
    default:
        // A message without a case of its own still shows up, by number, so an unexpected one
        // changes the result instead of going unnoticed.
        wsprintfW(what, TEXT("0x%04X"), msg);
        Log(hwnd, what);
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
}

// ---- cases -------------------------------------------------------------------------------

// The log starts; windows made before keep their labels.
void Begin()
{
    g_log[0] = 0;
    // Knobs go back to zero here, so a case has to set its knob after calling Begin.
    g_knobs = Knobs{};
    g_logging = true;
}

// Creates a window of the test class and ties the label to it; the label is also the window's
// title. The label must be pending before CreateWindowExW, because messages come in during that
// call.
HWND Make(LPCWSTR label, DWORD style, int x, int y, int cx, int cy, HWND parent = nullptr,
          DWORD exStyle = 0)
{
    wcscpy(g_nextLabel, label);
    HWND hwnd = CreateWindowExW(exStyle, kClass, label, style, x, y, cx, cy, parent, nullptr,
                                g_instance, nullptr);
    // Covers a window that has logged nothing yet. Once the label is claimed, the pending one is
    // cleared so that no later window can take it.
    LabelOf(hwnd);
    g_nextLabel[0] = 0;
    return hwnd;
}

void Report(LPCWSTR name, LPCWSTR text)
{
    // The registry counts bytes and wants the terminator included: a two-character text is stored
    // as 6 bytes.
    RegSetValueExW(g_report, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                   DWORD((wcslen(text) + 1) * sizeof(WCHAR)));
}

// Ends a case: the log (or the given text) is its result; its windows go quietly.
void End(LPCWSTR name, HWND a = nullptr, HWND b = nullptr, HWND c = nullptr)
{
    // Must come before the windows are destroyed, or their destroy messages would end up in the
    // result.
    g_logging = false;
    Report(name, g_log);
    // Goes from the last argument to the first. Cases that pass a child and then its parent thus
    // destroy the parent first; the child goes with it, and IsWindow then skips the dead handle.
    HWND made[] = {c, b, a};
    for (HWND h : made)
        if (h && IsWindow(h)) DestroyWindow(h);
    // Cleared only after the windows are gone. It frees the slots and keeps a handle that the
    // system uses again from showing up under an old name.
    g_labelCount = 0;
}

// "name=value" pairs of results, for the cases about calls rather than messages.
void Note(LPCWSTR entry)
{
    // Switching logging on for the one entry lets results be recorded while messages are being
    // kept out, as ChildrenZOrder and ClipboardNeedsOpening do.
    bool was = g_logging;
    g_logging = true;
    Append(entry);
    g_logging = was;
}

void Result(LPCWSTR what, long value)
{
    WCHAR entry[96];
    wsprintfW(entry, TEXT("%s=%ld"), what, value);
    Note(entry);
}

void Call(LPCWSTR what, long value)   // a result and the last error after it
{
    // Read before anything else, since the formatting and logging below could change it. Callers
    // set the error to 0 first, because a call that succeeds need not touch it and an old code
    // would otherwise be reported.
    DWORD error = GetLastError();
    Result(what, value);
    WCHAR name[64];
    wsprintfW(name, TEXT("%s.err"), what);
    Result(name, long(error));
}

// Messages ---------------------------------------------------------------------------------

void CreateTopLevelHidden()
{
    // Begin comes before Make here, so the messages of creation itself are the result.
    Begin();
    HWND a = Make(TEXT("A"), 0, 10, 40, 100, 80);
    End(TEXT("create.toplevel.hidden"), a);
}

void CreateTopLevelVisible()
{
    Begin();
    HWND a = Make(TEXT("A"), WS_VISIBLE, 10, 40, 100, 80);
    End(TEXT("create.toplevel.visible"), a);
}

void CreateChild()
{
    // The parent is made before the log starts, so its own creation stays out; anything it
    // receives because of the child is logged.
    HWND p = Make(TEXT("P"), 0, 0, 40, 200, 200);
    Begin();
    HWND a = Make(TEXT("A"), WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 20, 50, 40, p);
    End(TEXT("create.child"), a, p);
}

void ChildStyleByDefault()
{
    HWND p = Make(TEXT("P"), 0, 0, 40, 200, 200);
    // Style 0 together with a parent: the case asks whether the system adds WS_CHILD by itself.
    HWND a = Make(TEXT("A"), 0, 10, 20, 50, 40, p);
    Begin();
    Result(TEXT("child"), (GetWindowLongW(a, GWL_STYLE) & WS_CHILD) ? 1 : 0);
    Result(TEXT("parent"), GetParent(a) == p);
    End(TEXT("create.child.style"), a, p);
}

void MoveChild()
{
    HWND p = Make(TEXT("P"), 0, 0, 40, 200, 200);
    HWND a = Make(TEXT("A"), WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 20, 50, 40, p);
    Begin();
    // Both position and size change, from 10,20 and 50x40 to 5,6 and 60x30.
    MoveWindow(a, 5, 6, 60, 30, TRUE);
    End(TEXT("move.child"), a, p);
}

void MoveTopLevel()
{
    HWND a = Make(TEXT("A"), WS_BORDER, 10, 40, 100, 80);
    Begin();
    // The size stays at 100x80, so only the position changes.
    MoveWindow(a, 20, 50, 100, 80, TRUE);
    End(TEXT("move.toplevel"), a);
}

void MoveToSamePlace()
{
    HWND p = Make(TEXT("P"), 0, 0, 40, 200, 200);
    HWND a = Make(TEXT("A"), WS_CHILD | WS_VISIBLE, 10, 20, 50, 40, p);
    Begin();
    // The same rectangle the window already has, to see which messages a move without effect still
    // sends.
    MoveWindow(a, 10, 20, 50, 40, TRUE);
    End(TEXT("move.unchanged"), a, p);
}

void SizeOnly()
{
    HWND p = Make(TEXT("P"), 0, 0, 40, 200, 200);
    HWND a = Make(TEXT("A"), WS_CHILD | WS_VISIBLE, 10, 20, 50, 40, p);
    Begin();
    // SWP_NOMOVE makes 99,99 meaningless; should the position be used after all, the numbers would
    // stand out in a move entry.
    SetWindowPos(a, nullptr, 99, 99, 70, 30, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    End(TEXT("setwindowpos.nomove"), a, p);
}

void ChangingChangesThePosition()
{
    HWND p = Make(TEXT("P"), 0, 0, 40, 200, 200);
    HWND a = Make(TEXT("A"), WS_CHILD | WS_VISIBLE, 10, 20, 50, 40, p);
    Begin();
    g_knobs.changingWidth = 77;
    // Asks for a width of 60 while the procedure puts 77 in its place; the rectangle read
    // afterwards shows which one the window got.
    SetWindowPos(a, nullptr, 0, 0, 60, 40, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT r;
    GetWindowRect(a, &r);
    Result(TEXT("width"), r.right - r.left);
    End(TEXT("windowposchanging.changes"), a, p);
}

void ChangedHandledItself()
{
    HWND p = Make(TEXT("P"), 0, 0, 40, 200, 200);
    HWND a = Make(TEXT("A"), WS_CHILD | WS_VISIBLE, 10, 20, 50, 40, p);
    Begin();
    g_knobs.takeChanged = true;
    // Position and size both change, yet the procedure keeps WM_WINDOWPOSCHANGED from
    // DefWindowProcW, so the log tells whether size and move entries appear without it.
    MoveWindow(a, 1, 2, 30, 30, TRUE);
    End(TEXT("windowposchanged.handled"), a, p);
}

void HideAndShowChild()
{
    HWND p = Make(TEXT("P"), 0, 0, 40, 200, 200);
    HWND a = Make(TEXT("A"), WS_CHILD | WS_VISIBLE, 10, 20, 50, 40, p);
    Begin();
    // ShowWindow returns the previous visibility as zero or some nonzero value, and != 0 turns
    // that into 0 or 1. Each call is made twice so that the repeat shows what happens when nothing
    // changes.
    Result(TEXT("hide"), ShowWindow(a, SW_HIDE) != 0);
    Result(TEXT("again"), ShowWindow(a, SW_HIDE) != 0);
    Result(TEXT("show"), ShowWindow(a, SW_SHOW) != 0);
    Result(TEXT("shown"), ShowWindow(a, SW_SHOW) != 0);
    End(TEXT("showwindow.child"), a, p);
}

void ShowNoActivate()
{
    HWND p = Make(TEXT("P"), 0, 0, 40, 200, 200);
    HWND a = Make(TEXT("A"), WS_CHILD, 10, 20, 50, 40, p);
    Begin();
    ShowWindow(a, SW_SHOWNA);
    ShowWindow(a, SW_SHOWNA);
    End(TEXT("showwindow.showna"), a, p);
}

void SetWindowPosShowsAndHides()
{
    HWND p = Make(TEXT("P"), 0, 0, 40, 200, 200);
    HWND a = Make(TEXT("A"), WS_CHILD, 10, 20, 50, 40, p);
    Begin();
    // With these four flags the zeros passed for position and size are ignored, and showing or
    // hiding is the only thing left to do.
    const UINT keep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
    SetWindowPos(a, nullptr, 0, 0, 0, 0, keep | SWP_SHOWWINDOW);
    Result(TEXT("style"), (GetWindowLongW(a, GWL_STYLE) & WS_VISIBLE) ? 1 : 0);
    SetWindowPos(a, nullptr, 0, 0, 0, 0, keep | SWP_HIDEWINDOW);
    // The test is turned around compared with "style" above: here 1 means WS_VISIBLE is gone.
    Result(TEXT("hidden"), (GetWindowLongW(a, GWL_STYLE) & WS_VISIBLE) ? 0 : 1);
    End(TEXT("setwindowpos.showhide"), a, p);
}

void ActivationBetweenTopLevels()
{
    HWND a = Make(TEXT("A"), WS_VISIBLE, 0, 40, 120, 100);
    HWND b = Make(TEXT("B"), 0, 100, 40, 120, 100);
    Begin();
    // A is already visible and B is not, so the log shows the activation messages that pass
    // between them when B appears.
    ShowWindow(b, SW_SHOW);
    Result(TEXT("foreground"), GetForegroundWindow() == b);
    End(TEXT("showwindow.activates"), b, a);
}

void ShowNoActivateTopLevel()
{
    HWND a = Make(TEXT("A"), WS_VISIBLE, 0, 40, 120, 100);
    HWND b = Make(TEXT("B"), 0, 100, 40, 120, 100);
    Begin();
    ShowWindow(b, SW_SHOWNOACTIVATE);
    // 1 means A stayed in front although B was shown.
    Result(TEXT("foreground"), GetForegroundWindow() == a);
    End(TEXT("showwindow.noactivate"), b, a);
}

void HideActiveTopLevel()
{
    HWND a = Make(TEXT("A"), WS_VISIBLE, 0, 40, 120, 100);
    HWND b = Make(TEXT("B"), WS_VISIBLE, 100, 40, 120, 100);
    Begin();
    ShowWindow(b, SW_HIDE);
    // 1 means the foreground fell back to A once B was hidden.
    Result(TEXT("foreground"), GetForegroundWindow() == a);
    End(TEXT("showwindow.hide.active"), b, a);
}

void FocusBetweenChildren()
{
    HWND p = Make(TEXT("P"), WS_VISIBLE, 0, 40, 200, 200);
    HWND a = Make(TEXT("A"), WS_CHILD | WS_VISIBLE, 0, 0, 50, 40, p);
    HWND b = Make(TEXT("B"), WS_CHILD | WS_VISIBLE, 60, 0, 50, 40, p);
    Begin();
    SetFocus(a);
    // SetFocus returns the window that had the focus before, which should be A after the call
    // above.
    HWND previous = SetFocus(b);
    Result(TEXT("previous"), previous == a);
    Result(TEXT("focus"), GetFocus() == b);
    End(TEXT("setfocus.children"), b, a, p);
}

void DestroyTree()
{
    HWND p = Make(TEXT("P"), 0, 0, 40, 200, 200);
    HWND a = Make(TEXT("A"), WS_CHILD, 0, 0, 50, 40, p);
    // C sits under A, one level below B, so the destroy entries show the order both between levels
    // and between siblings.
    Make(TEXT("C"), WS_CHILD, 0, 0, 20, 20, a);
    Make(TEXT("B"), WS_CHILD, 60, 0, 50, 40, p);
    Begin();
    Result(TEXT("ret"), DestroyWindow(p));
    Result(TEXT("child"), IsWindow(a));
    // No windows are passed, since destroying P has already taken the others along.
    End(TEXT("destroy.tree"));
}

void EnableAndDisable()
{
    HWND p = Make(TEXT("P"), 0, 0, 40, 200, 200);
    HWND a = Make(TEXT("A"), WS_CHILD | WS_VISIBLE, 0, 0, 50, 40, p);
    Begin();
    // EnableWindow returns whether the window was disabled before the call: zero the first time,
    // nonzero for the repeat and for the call that enables it again.
    Result(TEXT("first"), EnableWindow(a, FALSE));
    Result(TEXT("again"), EnableWindow(a, FALSE) != 0);
    Result(TEXT("enabled"), IsWindowEnabled(a));
    Result(TEXT("back"), EnableWindow(a, TRUE) != 0);
    End(TEXT("enablewindow"), a, p);
}

void SetText()
{
    HWND a = Make(TEXT("A"), 0, 0, 40, 100, 100);
    Begin();
    Result(TEXT("ret"), SetWindowTextW(a, TEXT("Renamed")));
    WCHAR text[32];
    GetWindowTextW(a, text, 32);
    // The text can match only because the procedure hands WM_SETTEXT on to DefWindowProcW, which
    // stores it.
    Result(TEXT("same"), wcscmp(text, TEXT("Renamed")) == 0);
    End(TEXT("setwindowtext"), a);
}

void StyleChanges()
{
    HWND p = Make(TEXT("P"), 0, 0, 40, 200, 200);
    HWND a = Make(TEXT("A"), WS_CHILD, 0, 0, 50, 40, p);
    Begin();
    g_knobs.stripStyle = WS_BORDER;
    // WS_BORDER is asked for but removed by the procedure during WM_STYLECHANGING, so the style
    // read back should hold just WS_CHILD and WS_TABSTOP.
    LONG old = SetWindowLongW(a, GWL_STYLE, WS_CHILD | WS_BORDER | WS_TABSTOP);
    Result(TEXT("old"), old == LONG(WS_CHILD));
    Result(TEXT("kept"), GetWindowLongW(a, GWL_STYLE) == LONG(WS_CHILD | WS_TABSTOP));
    // The same pair of messages for the extended style. The knob is still set, but
    // WS_EX_CLIENTEDGE doesn't share a bit with WS_BORDER and passes through.
    SetWindowLongW(a, GWL_EXSTYLE, WS_EX_CLIENTEDGE);
    End(TEXT("setwindowlong.style"), a, p);
}

// Another thread moves, shows and restyles the window: its own thread gets the messages, while
// the caller waits.
struct Remote {
    HWND target;
    // Written by the other thread and read by the owner only after that thread has ended, so no
    // lock is needed.
    BOOL moved, hidden;
    LONG oldStyle;
};

DWORD WINAPI RemoteCalls(LPVOID param)
{
    auto* r = static_cast<Remote*>(param);
    r->moved = MoveWindow(r->target, 5, 6, 60, 30, TRUE);
    r->hidden = ShowWindow(r->target, SW_HIDE);
    r->oldStyle = SetWindowLongW(r->target, GWL_STYLE, WS_CHILD | WS_TABSTOP);
    // Posted after the calls above have returned, so their messages are already handled when this
    // one ends the owner's message loop.
    PostMessageW(r->target, WM_USER + 1, 0, 0);
    return 0;
}

void OtherThreadChangesTheWindow()
{
    HWND p = Make(TEXT("P"), 0, 0, 40, 200, 200);
    HWND a = Make(TEXT("A"), WS_CHILD | WS_VISIBLE, 10, 20, 50, 40, p);
    Begin();
    g_offThread = false;
    // Lives on this function's stack while the other thread uses it, so the function must not
    // return before the thread has ended.
    Remote r = {a, FALSE, FALSE, 0};
    HANDLE thread = CreateThread(nullptr, 0, RemoteCalls, &r, 0, nullptr);
    // The other thread's calls wait for this thread to handle their messages, which GetMessageW
    // does while it waits. Waiting on the thread handle first would leave both threads stuck. The
    // loop stops at WM_QUIT, which gives 0, and on an error, which gives -1.
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    Result(TEXT("moved"), r.moved);
    Result(TEXT("wasvisible"), r.hidden != 0);
    Result(TEXT("oldstyle"), r.oldStyle == LONG(WS_CHILD));   // hidden by then
    Result(TEXT("onowner"), !g_offThread);
    End(TEXT("otherthread"), a, p);
}

// Z-order ---------------------------------------------------------------------------------

LPCWSTR NameOf(HWND hwnd)
{
    for (int i = 0; i < g_labelCount; ++i)
        if (g_labels[i].hwnd == hwnd) return g_labels[i].name;
    // Unlike LabelOf this never assigns a label: an unknown window is "?" and no window at all is
    // "-".
    return hwnd ? TEXT("?") : TEXT("-");
}

WCHAR g_order[64];
BOOL CALLBACK Collect(HWND hwnd, LPARAM)
{
    wcscat(g_order, NameOf(hwnd));
    // TRUE keeps the enumeration going; FALSE would stop it after the first window.
    return TRUE;
}

void Order(LPCWSTR what, HWND parent)
{
    g_order[0] = 0;
    // GW_CHILD gives the child at the top and GW_HWNDNEXT the next one below, so the text reads
    // from top to bottom: "CBA" means C is in front.
    for (HWND h = GetWindow(parent, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
        wcscat(g_order, NameOf(h));
    WCHAR entry[96];
    wsprintfW(entry, TEXT("%s=%s"), what, g_order);
    Note(entry);
}

void ChildrenZOrder()
{
    HWND p = Make(TEXT("P"), WS_VISIBLE, 0, 40, 200, 200);
    // Three overlapping children, created A, B, C.
    HWND a = Make(TEXT("A"), WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, p);
    Make(TEXT("B"), WS_CHILD | WS_VISIBLE, 20, 20, 100, 100, p);
    HWND c = Make(TEXT("C"), WS_CHILD | WS_VISIBLE, 40, 40, 100, 100, p);
    // Begin isn't called, so logging stays off and only the notes are recorded. The text left over
    // from the case before has to be cleared by hand.
    g_log[0] = 0;
    Order(TEXT("created"), p);
    g_order[0] = 0;
    // Builds the same list by enumeration, to be compared with the walk through GetWindow above.
    EnumChildWindows(p, Collect, 0);
    WCHAR entry[64];
    wsprintfW(entry, TEXT("enum=%s"), g_order);
    Note(entry);
    POINT pt = {50, 50};   // inside all three
    wsprintfW(entry, TEXT("hit=%s"), NameOf(ChildWindowFromPoint(p, pt)));
    Note(entry);
    // ChildWindowFromPoint takes the parent's client coordinates but WindowFromPoint takes screen
    // ones, so the point is converted between the two calls and not earlier.
    ClientToScreen(p, &pt);
    wsprintfW(entry, TEXT("point=%s"), NameOf(WindowFromPoint(pt)));
    Note(entry);
    wsprintfW(entry, TEXT("last=%s"), NameOf(GetWindow(a, GW_HWNDLAST)));
    Note(entry);
    SetWindowPos(c, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Order(TEXT("ctop"), p);
    SetWindowPos(c, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Order(TEXT("cbottom"), p);
    // Passing a window instead of HWND_TOP or HWND_BOTTOM puts C directly below that window, here
    // A.
    SetWindowPos(c, a, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Order(TEXT("cafter"), p);
    End(TEXT("zorder.children"), p);
}

void RestackMessages()
{
    HWND p = Make(TEXT("P"), 0, 0, 40, 200, 200);
    HWND a = Make(TEXT("A"), WS_CHILD | WS_VISIBLE, 0, 0, 50, 40, p);
    HWND b = Make(TEXT("B"), WS_CHILD | WS_VISIBLE, 0, 0, 50, 40, p);
    Begin();
    SetWindowPos(b, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // B is already on top by now, so this call shows what a restack without effect sends.
    SetWindowPos(b, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    End(TEXT("setwindowpos.restack"), b, a, p);
}

// Calls and their errors -------------------------------------------------------------------

void UnregisterWithWindows()
{
    WNDCLASSW wc = {};
    // The class has its own procedure, so its window never writes to the log and the result holds
    // only the three calls.
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = g_instance;
    wc.lpszClassName = TEXT("ConformShortLived");
    RegisterClassW(&wc);
    HWND w = CreateWindowExW(0, wc.lpszClassName, TEXT(""), 0, 0, 0, 10, 10, nullptr, nullptr,
                             g_instance, nullptr);
    Begin();
    SetLastError(0);
    // Tried first while a window of the class exists, then after it is destroyed, then once more
    // when the class should be gone.
    Call(TEXT("with"), UnregisterClassW(wc.lpszClassName, g_instance));
    DestroyWindow(w);
    SetLastError(0);
    Call(TEXT("without"), UnregisterClassW(wc.lpszClassName, g_instance));
    SetLastError(0);
    Call(TEXT("gone"), UnregisterClassW(wc.lpszClassName, g_instance));
    End(TEXT("unregisterclass"));
}

void UnknownClass()
{
    Begin();
    SetLastError(0);
    HWND w = CreateWindowExW(0, TEXT("NoSuchClass"), TEXT(""), 0, 0, 0, 10, 10, nullptr, nullptr,
                             g_instance, nullptr);
    Call(TEXT("hwnd"), w != nullptr);
    End(TEXT("createwindow.noclass"));
}

void Collation()
{
    Begin();
    // Only the sign of these comparisons has a meaning, so the value is reduced to -1, 0 or 1.
    auto sign = [](int v) { return long((v > 0) - (v < 0)); };
    Result(TEXT("lstrcmp.a.B"), sign(lstrcmpW(TEXT("a"), TEXT("B"))));
    Result(TEXT("lstrcmp.a.A"), sign(lstrcmpW(TEXT("a"), TEXT("A"))));
    Result(TEXT("lstrcmpi.a.B"), sign(lstrcmpiW(TEXT("a"), TEXT("B"))));
    Result(TEXT("lstrcmpi.abc.ABC"), sign(lstrcmpiW(TEXT("abc"), TEXT("ABC"))));
    // Compares character codes, where "a" is 97 and "B" is 66, so the result is 1; the lstrcmp
    // entries show how the locale's order differs from that.
    Result(TEXT("wcscmp.a.B"), sign(wcscmp(TEXT("a"), TEXT("B"))));
    // Recorded as returned: 1 for less, 2 for equal, 3 for greater and 0 for failure. A length of
    // -1 means the string ends at its terminator.
    Result(TEXT("compare.a.B"), CompareStringW(LOCALE_USER_DEFAULT, 0, TEXT("a"), -1, TEXT("B"), -1));
    SetLastError(0);
    Call(TEXT("compare.badflags"),
         CompareStringW(LOCALE_USER_DEFAULT, 0x80000000, TEXT("a"), -1, TEXT("b"), -1));
    End(TEXT("lstrcmp"));
}

void TimeConversion()
{
    Begin();
    // The first date is valid and each of the others has one thing wrong, so a refusal points to
    // that field. The last one lies just before 1601, where FILETIME begins.
    struct { LPCWSTR name; WORD y, mo, d, h, mi, s, ms; } dates[] = {
        {TEXT("feb29.leap"), 2024, 2, 29, 12, 0, 0, 0},
        {TEXT("feb30"), 2024, 2, 30, 12, 0, 0, 0},
        {TEXT("feb29.common"), 2023, 2, 29, 12, 0, 0, 0},
        {TEXT("apr31"), 2024, 4, 31, 0, 0, 0, 0},
        {TEXT("month13"), 2024, 13, 1, 0, 0, 0, 0},
        {TEXT("hour24"), 2024, 1, 1, 24, 0, 0, 0},
        {TEXT("minute60"), 2024, 1, 1, 0, 60, 0, 0},
        {TEXT("ms1000"), 2024, 1, 1, 0, 0, 0, 1000},
        {TEXT("year1600"), 1600, 12, 31, 0, 0, 0, 0},
    };
    for (const auto& d : dates) {
        SYSTEMTIME st = {};
        st.wYear = d.y, st.wMonth = d.mo, st.wDay = d.d, st.wHour = d.h, st.wMinute = d.mi;
        st.wSecond = d.s, st.wMilliseconds = d.ms;
        FILETIME ft;
        SetLastError(0);
        Call(d.name, SystemTimeToFileTime(&st, &ft));
    }
    // The low half comes first, so this sets just the top bit of the 64-bit count, making it
    // negative when read as signed.
    FILETIME negative = {0, 0x80000000};
    SYSTEMTIME out;
    SetLastError(0);
    Call(TEXT("highbit"), FileTimeToSystemTime(&negative, &out));
    // The largest count with the top bit clear; it falls in the year 30828.
    FILETIME last = {0xFFFFFFFF, 0x7FFFFFFF};
    SetLastError(0);
    Call(TEXT("largest"), FileTimeToSystemTime(&last, &out));
    Result(TEXT("largest.year"), out.wYear);
    End(TEXT("filetime"));
}

void MemoryDC()
{
    Begin();
    HDC mem = CreateCompatibleDC(nullptr);
    BITMAP bm = {};
    // Nothing has been selected yet, so this describes the bitmap a new memory DC starts with.
    GetObjectW(GetCurrentObject(mem, OBJ_BITMAP), sizeof bm, &bm);
    Result(TEXT("start.bpp"), bm.bmBitsPixel);
    Result(TEXT("start.width"), bm.bmWidth);
    Result(TEXT("start.height"), bm.bmHeight);
    // The new bitmap follows the one selected in the DC, not the screen. It is made while the
    // starting bitmap is in place; "again" below is made the same way after a colour one has been
    // selected.
    HBITMAP mono = CreateCompatibleBitmap(mem, 8, 8);
    GetObjectW(mono, sizeof bm, &bm);
    Result(TEXT("fresh.bpp"), bm.bmBitsPixel);
    HDC screen = GetDC(nullptr);
    HBITMAP colour = CreateCompatibleBitmap(screen, 8, 8);
    GetObjectW(colour, sizeof bm, &bm);
    Result(TEXT("screen.bpp"), bm.bmBitsPixel == GetDeviceCaps(screen, BITSPIXEL));
    HGDIOBJ old = SelectObject(mem, colour);
    HBITMAP again = CreateCompatibleBitmap(mem, 8, 8);
    GetObjectW(again, sizeof bm, &bm);
    Result(TEXT("colour.bpp"), bm.bmBitsPixel == GetDeviceCaps(screen, BITSPIXEL));
    // Colour to monochrome: the source's background colour turns white, the rest black.
    HDC colourDC = CreateCompatibleDC(screen);
    // The bitmap's handle isn't kept; it comes back from SelectObject during the cleanup at the
    // end.
    HGDIOBJ oldColour = SelectObject(colourDC, CreateCompatibleBitmap(screen, 2, 1));
    SetPixel(colourDC, 0, 0, RGB(0, 128, 0));
    SetPixel(colourDC, 1, 0, RGB(200, 0, 0));
    // Matches pixel 0 and not pixel 1, so the copy should come out white, then black.
    SetBkColor(colourDC, RGB(0, 128, 0));
    SelectObject(mem, mono);
    BitBlt(mem, 0, 0, 2, 1, colourDC, 0, 0, SRCCOPY);
    Result(TEXT("tomono.key"), GetPixel(mem, 0, 0) == RGB(255, 255, 255));
    Result(TEXT("tomono.other"), GetPixel(mem, 1, 0) == RGB(0, 0, 0));
    // Monochrome to colour: white takes the destination's background colour, black its text.
    SetBkColor(colourDC, RGB(10, 20, 30));
    SetTextColor(colourDC, RGB(200, 100, 50));
    // Uses the white and black pixels the copy above left in the monochrome bitmap, so the two
    // copies can't change places.
    BitBlt(colourDC, 0, 0, 2, 1, mem, 0, 0, SRCCOPY);
    Result(TEXT("tocolour.white"), GetPixel(colourDC, 0, 0) == RGB(10, 20, 30));
    Result(TEXT("tocolour.black"), GetPixel(colourDC, 1, 0) == RGB(200, 100, 50));
    // Drawn in colour, a monochrome bitmap keeps black and white.
    HBRUSH light = CreateSolidBrush(RGB(250, 240, 200));
    RECT all = {0, 0, 8, 8};
    FillRect(mem, &all, light);
    // The brush colour is close to white, and a monochrome bitmap can hold only black or white.
    Result(TEXT("fill"), GetPixel(mem, 3, 3) == RGB(255, 255, 255));
    DeleteObject(light);
    // Putting the first bitmap back returns the 2x1 one, which can be deleted now that no DC has
    // it selected.
    DeleteObject(SelectObject(colourDC, oldColour));
    DeleteDC(colourDC);
    // Takes the monochrome bitmap out of the DC, since a bitmap can't be deleted while it is
    // selected.
    SelectObject(mem, old);
    DeleteObject(again);
    DeleteObject(colour);
    DeleteObject(mono);
    ReleaseDC(nullptr, screen);
    DeleteDC(mem);
    End(TEXT("memorydc"));
}

void ClipboardNeedsOpening()
{
    Begin();
    SetLastError(0);
    Call(TEXT("get"), GetClipboardData(CF_UNICODETEXT) != nullptr);
    SetLastError(0);
    Call(TEXT("empty"), EmptyClipboard());
    HLOCAL mem = LocalAlloc(LPTR, 4);
    SetLastError(0);
    Call(TEXT("set"), SetClipboardData(CF_UNICODETEXT, mem) != nullptr);
    // The clipboard wasn't opened, so the call above should refuse the block, which then still
    // belongs to this function. The text set further down is not freed, because the clipboard owns
    // it once it accepts it.
    LocalFree(mem);
    SetLastError(0);
    Call(TEXT("enum"), long(EnumClipboardFormats(0)));
    SetLastError(0);
    Call(TEXT("close"), CloseClipboard());
    // Opened: text set as Unicode is not there as CF_TEXT.
    g_logging = false;
    HWND owner = Make(TEXT("O"), 0, 0, 40, 10, 10);
    Result(TEXT("open"), OpenClipboard(owner));
    EmptyClipboard();
    // Six bytes are the two letters and the terminator at two bytes each.
    HLOCAL text = LocalAlloc(LPTR, 6);
    memcpy(text, TEXT("hi"), 6);
    SetClipboardData(CF_UNICODETEXT, text);
    Result(TEXT("unicode"), GetClipboardData(CF_UNICODETEXT) != nullptr);
    Result(TEXT("ansi"), GetClipboardData(CF_TEXT) != nullptr);
    CloseClipboard();
    End(TEXT("clipboard"), owner);
}

void RegistryDeletesSubkeys()
{
    Begin();
    HKEY key, sub;
    DWORD disposition;
    // One call creates all three levels, so the key deleted below has subkeys under it.
    RegCreateKeyExW(HKEY_CURRENT_USER, TEXT("Software\\ConformTree\\Sub\\Deeper"), 0, nullptr, 0,
                    0, nullptr, &sub, &disposition);
    RegCloseKey(sub);
    Result(TEXT("delete"), RegDeleteKeyW(HKEY_CURRENT_USER, TEXT("Software\\ConformTree")));
    Result(TEXT("gone"), RegOpenKeyExW(HKEY_CURRENT_USER, TEXT("Software\\ConformTree"), 0, 0,
                                       &key) == ERROR_FILE_NOT_FOUND);
    End(TEXT("regdeletekey"));
}

// The cases run in this order. A new one has to be listed here and should finish with End, because
// the next case relies on logging being off and the labels being cleared.
void (*const kCases[])() = {
    CreateTopLevelHidden, CreateTopLevelVisible, CreateChild, ChildStyleByDefault, MoveChild,
    MoveTopLevel, MoveToSamePlace, SizeOnly, ChangingChangesThePosition, ChangedHandledItself,
    HideAndShowChild, ShowNoActivate, SetWindowPosShowsAndHides, ActivationBetweenTopLevels,
    ShowNoActivateTopLevel, HideActiveTopLevel, FocusBetweenChildren, DestroyTree,
    EnableAndDisable, SetText, StyleChanges, OtherThreadChangesTheWindow, ChildrenZOrder, RestackMessages,
    UnregisterWithWindows, UnknownClass, Collation, TimeConversion, MemoryDC,
    ClipboardNeedsOpening, RegistryDeletesSubkeys,
};

}  // namespace

// Returns 1 if the report key can't be opened, 2 if the class can't be registered and 0 once the
// cases have run. The 0 says nothing about their results, which are only in the registry.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int)
{
    g_instance = instance;
    g_mainThread = GetCurrentThreadId();
    DWORD disposition;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, TEXT("Software\\Conformance"), 0, nullptr, 0, 0,
                        nullptr, &g_report, &disposition) != ERROR_SUCCESS)
        return 1;
    WNDCLASSW wc = {};
    wc.lpfnWndProc = ConformProc;
    wc.hInstance = instance;
    wc.lpszClassName = kClass;
    if (!RegisterClassW(&wc)) return 2;
    for (auto run : kCases) run();
    RegCloseKey(g_report);
    return 0;
}
