// Names and messages by which the running program, a second start of it, the setup library and
// the system find one another.
#pragma once

#include <windows.h>

// The system taskbar, parent of the program's windows.
const WCHAR kSystemTaskbarClass[] = TEXT("HHTaskBar");

// Held by the first instance for its whole life; only a marker, never waited on.
const WCHAR kInstanceMutexName[] = TEXT("MxDeftKnobMutex");

// The one window class of all the program's windows.
const WCHAR kWindowClassName[] = TEXT("MxWndClass");

// The task bar window's name: a second instance and the setup library look for it among the
// system taskbar's children.
const WCHAR kTaskBarWindowName[] = TEXT("DKTaskBar");

// Private messages of the task bar window; both carry no parameters.
const UINT ToggleTaskBarMsg = WM_USER + 200;   // 1224: show the bar if hidden, else hide it
const UINT QuitRequestMsg = WM_USER + 201;     // 1225: end the program

// System settings that say which clock the system taskbar shows.
const WCHAR kTaskbarSettingsKey[] = TEXT("Software\\Microsoft\\Shell\\Taskbar");
const WCHAR kLimitedClockValue[] = TEXT("LimitedClock");
const WCHAR kShellSettingsKey[] = TEXT("Software\\Microsoft\\Shell");
const WCHAR kAnalogClockValue[] = TEXT("AnalogClock");
