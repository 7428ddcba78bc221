// Minimizing and closing other programs' windows: a tap on the system taskbar's corner, OK to a
// dialog, Ctrl+Q, or WM_ACTIVATE and WM_CLOSE, chosen by the window's class and title.
#include "tasks/TaskList.h"

#include "settings/AppFlags.h"
#include "shell/ShellConstants.h"
#include "tasks/TaskConstants.h"

namespace {

const BYTE kVkControl = 17;
const BYTE kVkQ = 81;
const ULONG_PTR kKeyExtraInfo = 1;

// What a stylus tap near the system taskbar's top-right corner does: minimize the program in
// front, or answer a window that has an OK button in its caption. The messages go to the
// taskbar itself, not to the smart button that lies over that spot.
void TapTaskbarCorner(HWND taskbar)
{
    RECT client;
    if (!GetClientRect(taskbar, &client)) return;
    const LPARAM point = MAKELPARAM(client.right - kCornerTapInset, client.top + kCornerTapInset);
    SendMessageW(taskbar, WM_LBUTTONDOWN, MK_LBUTTON, point);
    SendMessageW(taskbar, WM_LBUTTONUP, 0, point);
}

void TypeCtrlQ()
{
    keybd_event(kVkControl, 0, 0, kKeyExtraInfo);
    keybd_event(kVkQ, 0, 0, kKeyExtraInfo);
    keybd_event(kVkQ, 0, KEYEVENTF_KEYUP, kKeyExtraInfo);
    keybd_event(kVkControl, 0, KEYEVENTF_KEYUP, kKeyExtraInfo);
}

}  // namespace

void TaskList::SmartMinimize(HWND window)
{
    WCHAR className[32];
    if (GetClassNameW(window, className, 32) > 0 && lstrcmpW(className, kDialogClass) == 0) {
        WCHAR title[32];
        title[0] = 0;
        if (GetWindowTextW(window, title, 32) <= 0 || lstrcmpW(title, kPhoneTitle) != 0) {
            PostMessageW(window, WM_COMMAND, IDOK, 0);
            return;
        }
    }
    HWND taskbar = FindWindowW(kSystemTaskbarClass, nullptr);
    if (!taskbar) return;
    SetForegroundWindow(window);
    SetFocus(window);
    TapTaskbarCorner(taskbar);
}

void TaskList::SmartClose(HWND window)
{
    const HWND desktop = GetDesktopWindow();
    if (window == desktop) return;
    SetForegroundWindow(window);
    if (GetForegroundWindow() == desktop) return;

    WCHAR className[64];
    if (GetClassNameW(window, className, 64) > 0) {
        if (wcscmp(className, kExplorerClass) == 0) {
            if (HWND taskbar = FindWindowW(kSystemTaskbarClass, nullptr))
                TapTaskbarCorner(taskbar);
            return;
        }
        if (lstrcmpW(className, kDialogClass) == 0) {
            WCHAR title[64];
            title[0] = 0;
            if (GetWindowTextW(window, title, 64) <= 0 || lstrcmpW(title, kPhoneTitle) != 0) {
                SmartMinimize(window);   // OK
                if (!IsWindow(window)) return;
            }
        }

        // The keys go to whatever has the focus, so they are typed only into the window itself:
        // a dialog that has just ended on OK, or a program that did not come to the front,
        // must not pass them on to another program.
        SetForegroundWindow(window);
        Sleep(kClosePause);
        if (GetForegroundWindow() == window) TypeCtrlQ();
        Sleep(kClosePause);
        if (!IsWindow(window)) return;
    }

    PostMessageW(window, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(window));
    PostMessageW(window, WM_CLOSE, 0, 0);
    Sleep(kClosePause);
    if (!IsWindow(window)) return;

    // It would not close: at least get it out of the way.
    ActivateNext();
    Sleep(kClosePause);
    if (GetForegroundWindow() == window) SetForegroundWindow(GetDesktopWindow());
}

void TaskList::CloseTask(int i)
{
    SmartClose(m_entries[i].window);
}

void TaskList::ActivateNext()
{
    // The list as the last refresh left it.
    if (HWND next = NextTask())
        SetForegroundWindow(next);
    else if (HWND desktop = GetDesktopWindow())
        SetForegroundWindow(desktop);
}

void TaskList::CloseAll(const TaskEntry* keep)
{
    Refresh();
    int stepsLeft = kCloseAllStepsPerTask * m_count;
    int i = 0;
    BOOL progress = TRUE;
    while (m_count > 0 && stepsLeft > 0) {
        // The list shrinks as programs close; a whole pass without a close attempt ends it.
        i %= m_count;
        if (i == 0) {
            if (!progress) break;
            progress = FALSE;
        }
        const TaskEntry& entry = m_entries[i];
        const BOOL keptAlive = m_filter && (m_filter(entry.window, entry.title) & kKeepAlive);
        // The kept program is known by process and title, so a new window of it is kept too.
        const BOOL kept = keep && keep->processId == entry.processId &&
                          wcscmp(keep->title, entry.title) == 0;
        if (!keptAlive && !kept) {
            CloseTask(i);
            progress = TRUE;
        }
        Refresh();
        ++i;
        --stepsLeft;
    }
}
