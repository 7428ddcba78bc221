// Start-up, the single-instance rule and the message loop. The program has no main window: its
// three windows live inside the system taskbar.
#include <windows.h>
#include <aygshell.h>

#include "look/TitleColour.h"
#include "settings/Settings.h"
#include "shell/AppState.h"
#include "shell/Layout.h"
#include "shell/ShellConstants.h"
#include "shell/WindowObject.h"

#include <string.h>

namespace {

// Another instance runs: toggle its task bar, if it has one by now.
void HandOffToRunningInstance()
{
    HWND taskbar = FindWindowW(kSystemTaskbarClass, nullptr);
    if (!taskbar) return;
    for (HWND child = GetWindow(taskbar, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        WCHAR text[32];
        text[0] = 0;
        GetWindowTextW(child, text, 32);
        if (wcscmp(text, kTaskBarWindowName) == 0) {
            // Posted: this process does not wait for the other one.
            PostMessageW(child, ToggleTaskBarMsg, 0, 0);
            return;
        }
    }
}

// Whatever this creates before a failure stays until the window objects are destroyed at exit.
bool InitApplication()
{
    SHInitExtraControls();
    LoadSettings();
    AppState.titleColour = QueryTitleColour(FALSE);
    AppState.titleBrush = CreateSolidBrush(AppState.titleColour);
    if (!RegisterWindowClass()) return false;

    HWND taskbar = FindWindowW(kSystemTaskbarClass, nullptr);
    RECT client;
    if (!taskbar || !GetClientRect(taskbar, &client)) return false;
    const int W = client.right;
    const int H = client.bottom;
    const int s = AppState.displayScale;
    const UINT os = AppState.osVersion;

    Placement p = SmartButtonPlacement(W, H, s, os);
    if (!CreateOverlayWindow(&AppState.smartButton, WS_VISIBLE, p.x, p.y, p.width, p.height,
                             taskbar, 0, nullptr))
        return false;
    p = BatteryStripPlacement(W, H, s, os);
    if (!CreateOverlayWindow(&AppState.batteryStrip, WS_VISIBLE, p.x, p.y, p.width, p.height,
                             taskbar, 0, nullptr))
        return false;
    p = TaskBarPlacement(W, H, s, os, RightSideReserve());
    if (!CreateOverlayWindow(&AppState.taskBarWindow, WS_VISIBLE, p.x, p.y, p.width, p.height,
                             taskbar, 0, kTaskBarWindowName))
        return false;

    ApplySettings();
    AppState.systemTaskbar = taskbar;
    return true;
}

}  // namespace

// The command line and the show command mean nothing to this program.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int)
{
    HANDLE mutex = CreateMutexW(nullptr, TRUE, kInstanceMutexName);
    if (!mutex || GetLastError() == ERROR_ALREADY_EXISTS) {
        HandOffToRunningInstance();
        if (mutex) CloseHandle(mutex);
        return 1;
    }

    AppState.instance = instance;
    if (!InitApplication()) {
        CloseHandle(mutex);
        return 0;
    }

    MSG msg;
    msg.wParam = 0;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    AppState.systemTaskbar = nullptr;   // the windows are destroyed at exit, the taskbar stays

    if (AppState.titleBrush) {
        DeleteObject(AppState.titleBrush);
        AppState.titleBrush = nullptr;
    }
    CloseHandle(mutex);
    return static_cast<int>(msg.wParam);
}
