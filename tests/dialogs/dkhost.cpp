// A device program that carries dknob's dialogs and dictionary lookup for the tests, in place
// of the task bar's main menu: it makes dknob's three windows the way the program does, but
// hidden, so that the system taskbar's own right end stays free for the dialogs' Done button,
// and a hidden window "DKHostCommands" that runs what the menu's commands run:
//
//   WM_COMMAND 40005   ShowSettingsDialog
//   WM_COMMAND 40007   ShowAboutDialog
//   WM_COMMAND 40026   DictionaryLookup
//   WM_APP             report the program's state under HKEY_CURRENT_USER\Software\DKHost:
//                      "HoldDelay", "Action" (the smart button's), "OpenDialog" (0 or 1),
//                      "PathPending", "SmartButton" and "TaskBar" (window handles)
#include <windows.h>
#include <aygshell.h>

#include "dialogs/DictionaryLookup.h"
#include "dialogs/Dialogs.h"
#include "resources/resource.h"
#include "settings/Settings.h"
#include "shell/AppState.h"
#include "shell/Layout.h"
#include "shell/WindowObject.h"

namespace {

void Report(HKEY key, LPCWSTR name, DWORD value)
{
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                   sizeof(value));
}

void ReportState()
{
    HKEY key;
    DWORD disposition;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, TEXT("Software\\DKHost"), 0, nullptr, 0, 0, nullptr,
                        &key, &disposition) != ERROR_SUCCESS)
        return;
    Report(key, TEXT("HoldDelay"), DWORD(AppState.holdDelay));
    Report(key, TEXT("Action"), DWORD(AppState.smartButton.action));
    Report(key, TEXT("OpenDialog"), AppState.openDialog ? 1 : 0);
    Report(key, TEXT("PathPending"), DWORD(AppState.dictionaryPathPending));
    Report(key, TEXT("SmartButton"),
           DWORD(reinterpret_cast<UINT_PTR>(AppState.smartButton.Handle())));
    Report(key, TEXT("TaskBar"),
           DWORD(reinterpret_cast<UINT_PTR>(AppState.taskBarWindow.Handle())));
    RegCloseKey(key);
}

LRESULT CALLBACK CommandProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_COMMAND:
        switch (LOWORD(wp)) {
        case IDM_SETTINGS:          ShowSettingsDialog(); break;
        case IDM_ABOUT:             ShowAboutDialog(); break;
        case IDM_DICTIONARY_LOOKUP: DictionaryLookup(); break;
        }
        return 0;
    case WM_APP:
        ReportState();
        return 0;
    case WM_CLOSE:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// dknob's windows, as its start-up makes them, hidden.
bool CreateProgramWindows()
{
    HWND taskbar = FindWindowW(TEXT("HHTaskBar"), nullptr);
    RECT client;
    if (!RegisterWindowClass() || !taskbar || !GetClientRect(taskbar, &client)) return false;
    const int s = AppState.displayScale;
    const UINT os = AppState.osVersion;
    Placement p = SmartButtonPlacement(client.right, client.bottom, s, os);
    if (!CreateOverlayWindow(&AppState.smartButton, 0, p.x, p.y, p.width, p.height, taskbar, 0,
                             nullptr))
        return false;
    p = BatteryStripPlacement(client.right, client.bottom, s, os);
    if (!CreateOverlayWindow(&AppState.batteryStrip, 0, p.x, p.y, p.width, p.height, taskbar, 0,
                             nullptr))
        return false;
    p = TaskBarPlacement(client.right, client.bottom, s, os, RightSideReserve());
    return CreateOverlayWindow(&AppState.taskBarWindow, 0, p.x, p.y, p.width, p.height, taskbar,
                               0, TEXT("DKTaskBar")) != nullptr;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int)
{
    AppState.instance = instance;
    SHInitExtraControls();
    LoadSettings();
    AppState.holdDelay = AppState.settings.holdDelay;
    AppState.smartButton.action = AppState.settings.smartButtonAction;
    if (!CreateProgramWindows()) return 1;

    WNDCLASSW wc = {};
    wc.lpfnWndProc = CommandProc;
    wc.hInstance = instance;
    wc.lpszClassName = TEXT("DKHostCommands");
    if (!RegisterClassW(&wc)) return 1;
    if (!CreateWindowExW(0, TEXT("DKHostCommands"), TEXT("DKHostCommands"), WS_POPUP, 0, 0, 0, 0,
                         nullptr, nullptr, instance, nullptr))
        return 1;

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
