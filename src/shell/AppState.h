// The program's one static state record. Each subsystem keeps its members here; everything runs
// on the program's one thread, so nothing is locked.
#pragma once

#include <windows.h>

#include "battery/BatteryStrip.h"
#include "look/SmartButton.h"
#include "settings/AppFlags.h"
#include "settings/Settings.h"
#include "shell/Layout.h"
#include "taskbar/TaskBarWindow.h"
#include "tasks/TaskList.h"

// OS version number: major version x 100 + minor version.
const UINT kCe5 = 500;    // Windows CE 5.0 and later, Windows Mobile 5 included
const UINT kWm6 = 502;    // Windows CE 5.2 (Windows Mobile 6) and later

// The running programs the task bar lists at most.
const UINT kTaskListCapacity = 20;

struct AppStateRecord {
    AppStateRecord();

    // Start-up. The screen dpi, display scale and OS version number are fixed by static
    // initialisation, before the window objects are constructed.
    HINSTANCE instance = nullptr;
    int screenDpi = 0;          // horizontal dots per inch; 0 until read
    int displayScale = 1;       // 2 on a 192-dpi screen, else 1: every pixel size is times this
    UINT osVersion = 0;
    // The system taskbar the windows were made in, while the message loop runs; null before and
    // after it, and once the taskbar is gone.
    HWND systemTaskbar = nullptr;

    // Title look.
    COLORREF titleColour = 0;           // the colour the title brush was made from
    COLORREF captionColourCache = 0;    // below CE 5: the registry's caption colour, 0 unread
    HBRUSH titleBrush = nullptr;        // owned; deleted at exit

    // Settings, and what they feed.
    SettingsRecord settings;
    int holdDelay = 600;                // tap-and-hold delay in milliseconds, for every tracker

    // Overlay layout.
    int ClockStyle = -1;                // -1 unread, 0 limited, 1 digital, 2 analog clock
    int lastTaskbarWidth = 0;           // taskbar width and reserve of the last relayout
    int lastReserve = 0;
    Placement lastBar = {};             // where that relayout put the task bar window

    // Per-program marks: the last value name made from a key text.
    WCHAR valueName[kValueNameChars] = {};

    // Dialogs and the dictionary hand-off.
    HWND openDialog = nullptr;          // the settings or About dialog while one is open
    BOOL dictionaryPathPending = TRUE;  // the next lookup that finds the dictionary records it
    WCHAR className[128] = {};          // the class of the window the selection walk is at

    // Images the windows load on their first creation and keep for the life of the process.
    HICON smartButtonImages[2][3] = {};     // [pressed][buttonState]
    HICON taskBarIcons[6] = {};
    HICON batteryFrame = nullptr;
    HBITMAP batteryGauge = nullptr;
    SYSTEM_POWER_STATUS_EX powerStatus = {};

    // The window objects: constructed in this order, destroyed in the reverse one.
    SmartButton smartButton;
    BatteryStrip batteryStrip;
    TaskBarWindow taskBarWindow;
    TaskList taskList;
};

extern AppStateRecord AppState;

// The screen's horizontal dots per inch, read once through a screen device context.
int ScreenDpi();
// 2 for exactly 192 dpi, 1 for anything else.
int DisplayScaleForDpi(int dpi);
// Major x 100 + minor of the platform version, 0 if the version cannot be read.
UINT ReadOsVersionNumber();
