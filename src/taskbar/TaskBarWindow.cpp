// The task bar window's procedure: creation and destruction, the refresh timer and the commands
// of its buttons and menus.
#include "taskbar/TaskBarWindow.h"
#include "taskbar/TaskBarIcons.h"

#include "dialogs/Dialogs.h"
#include "dialogs/DictionaryLookup.h"
#include "look/TitleColour.h"
#include "resources/resource.h"
#include "settings/AppFlags.h"
#include "settings/Settings.h"
#include "shell/AppState.h"
#include "shell/ShellConstants.h"
#include "tasks/TaskList.h"

#include <pkfuncs.h>

namespace {

const UINT_PTR kRefreshTimer = 1;
const UINT kRefreshPeriod = 1000;

const WCHAR kResetQuestion[] =
    TEXT("Do you want to soft-reset the Pocket PC?\nMake sure you save all open documents ")
    TEXT("before continue. Unsaved data will be lost.");
const WCHAR kResetTitle[] = TEXT("Soft Reset");

// Starts a device program with no handles inherited and nothing else given; the handles it
// returns are closed at once, since nothing waits for the program.
bool StartProgram(LPCWSTR image, LPCWSTR commandLine)
{
    WCHAR line[MAX_PATH];
    line[0] = 0;
    if (commandLine) lstrcpynW(line, commandLine, MAX_PATH);
    PROCESS_INFORMATION started;
    if (!CreateProcessW(image, commandLine ? line : nullptr, nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, nullptr, &started))
        return false;
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return true;
}

}  // namespace

TaskBarWindow::TaskBarWindow() : trackers(nullptr), captured(nullptr), slotCount(0), menusOpen(0)
{
}

TaskBarWindow::~TaskBarWindow()
{
    DestroyOwnWindow();
    // The window was never created, or its WM_DESTROY has already freed the block.
    if (trackers) LocalFree(trackers);
    trackers = nullptr;
}

LRESULT TaskBarWindow::WindowProc(UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_CREATE:      return OnCreate();
    case WM_DESTROY:     OnDestroy(); return 0;
    case WM_SIZE:        Layout(); return 0;
    case WM_PAINT:       Paint(); return 0;
    case WM_ERASEBKGND:  return 1;   // the paint covers the whole client area
    case WM_TIMER:       OnTimer(wp); return 0;
    case WM_LBUTTONDOWN:
        // The first button that holds the point takes the press.
        TrackerButtonDown(&captured, trackers, trackers ? slotCount + 2 : 0, LOWORD(lp),
                          HIWORD(lp));
        return 0;
    case WM_MOUSEMOVE:   TrackerMouseMove(&captured, LOWORD(lp), HIWORD(lp)); return 0;
    case WM_LBUTTONUP:   TrackerButtonUp(&captured, LOWORD(lp), HIWORD(lp)); return 0;
    case WM_COMMAND:     OnCommand(LOWORD(wp), HIWORD(wp)); return 0;
    case WM_MEASUREITEM: OnMeasureItem(reinterpret_cast<MEASUREITEMSTRUCT*>(lp)); return 0;
    case WM_DRAWITEM:    OnDrawItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lp)); return 0;
    case WM_CLOSE:
        // The default handling then destroys the window.
        PostQuitMessage(0);
        break;
    case ToggleTaskBarMsg:
        Show(!IsShown());
        return 0;
    case QuitRequestMsg:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(m_hwnd, msg, wp, lp);
}

LRESULT TaskBarWindow::OnCreate()
{
    const int s = AppState.displayScale;
    for (int i = 0; i < 6; ++i) {
        if (!AppState.taskBarIcons[i])
            AppState.taskBarIcons[i] = static_cast<HICON>(
                LoadImageW(AppState.instance, MAKEINTRESOURCEW(kIcons[i].id), IMAGE_ICON,
                           kIcons[i].width * s, kIcons[i].height * s, 0));
    }
    Layout();
    SetTimer(m_hwnd, kRefreshTimer, kRefreshPeriod, nullptr);
    return 0;
}

void TaskBarWindow::OnDestroy()
{
    captured = nullptr;
    if (trackers) LocalFree(trackers);
    trackers = nullptr;
    KillTimer(m_hwnd, kRefreshTimer);
}

// ---- timers -----------------------------------------------------------------------------------

void TaskBarWindow::OnTimer(UINT_PTR id)
{
    if (id == kRefreshTimer) {
        // A hidden bar leaves the list alone.
        if (IsShown() && !menusOpen && AppState.taskList.Refresh()) LayoutAndRepaint();
    } else if (id == kHoldTimer) {
        TrackerHoldTimer(&captured);
    }
}

// ---- commands ---------------------------------------------------------------------------------

void TaskBarWindow::OnCommand(UINT id, UINT code)
{
    // A menu of the bar holds task indexes; nothing may change the list under it.
    if (menusOpen) return;

    const int count = AppState.taskList.Count();
    if (id >= kFirstTaskCommand && id < kFirstTaskCommand + UINT(count)) {
        const int i = int(id - kFirstTaskCommand);
        if (code == 1)
            ShowProgramMenu(i);
        else
            SwitchToTask(i);
        return;
    }

    switch (id) {
    case kOverflowCommand:
        ShowOverflowMenu();
        break;
    case kMenuButtonCommand:
        if (code == 0)
            ShowDesktop();
        else
            ShowMainMenu();
        break;
    case IDM_EXIT:
        PostQuitMessage(0);
        break;
    case IDM_SETTINGS:
        ShowSettingsDialog();
        break;
    case IDM_ABOUT:
        ShowAboutDialog();
        break;
    case IDM_TURN_OFF:
        TurnOff();
        break;
    case IDM_CLOSE_ALL:
        AppState.taskList.CloseAll(nullptr);
        LayoutAndRepaint();
        break;
    case IDM_CLOSE_ALL_BUT_ACTIVE:
        CloseAllButActive();
        break;
    case IDM_HELP:
        StartProgram(TEXT("peghelp.exe"), TEXT("file:dknob.htm#main_contents"));
        break;
    case IDM_RESET:
        AskToReset();
        break;
    case IDM_RUNNING_PROGRAMS:
        StartProgram(TEXT("\\Windows\\ctlpnl.exe"), TEXT("cplmain.cpl,4,2"));
        break;
    case IDM_DICTIONARY_LOOKUP:
        DictionaryLookup();
        break;
    }
}

void TaskBarWindow::SwitchToTask(int i)
{
    TaskList& tasks = AppState.taskList;
    HWND window = tasks.WindowAt(i);
    if (window) SetForegroundWindow(window);
    if (tasks.Refresh()) LayoutAndRepaint();
    HideTaskBarAfterSwitch();
}

void TaskBarWindow::ShowDesktop()
{
    HWND desktop = GetDesktopWindow();
    if (desktop) SetForegroundWindow(desktop);
    HideTaskBarAfterSwitch();
}

void TaskBarWindow::CloseAllButActive()
{
    TaskList& tasks = AppState.taskList;
    const int active = tasks.FirstActive();
    if (active < 0) {
        tasks.CloseAll(nullptr);
        LayoutAndRepaint();
        return;
    }
    // The kept program is recognised by process and title, so it survives a new window.
    TaskEntry keep;
    tasks.CopyEntry(active, &keep);
    tasks.CloseAll(&keep);
    SetForegroundWindow(keep.window);
    LayoutAndRepaint();
}

void TaskBarWindow::TurnOff()
{
    if (!StartProgram(TEXT("nsturnoff.exe"), nullptr)) {
        // The power key does the same.
        keybd_event(VK_OFF, 0, 0, 0);
        keybd_event(VK_OFF, 0, KEYEVENTF_KEYUP, 0);
    }
    HideTaskBarAfterSwitch();
}

void TaskBarWindow::AskToReset()
{
    if (MessageBoxW(nullptr, kResetQuestion, kResetTitle,
                    MB_YESNO | MB_ICONEXCLAMATION | MB_TOPMOST) == IDYES)
        KernelIoControl(IOCTL_HAL_REBOOT, nullptr, 0, nullptr, 0, nullptr);
}

