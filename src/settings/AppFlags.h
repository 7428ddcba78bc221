// The per-program marks the user sets from the task bar's program menu, one registry value per
// program under the program's key. A program is known by its key text: its window title as the
// task list keeps it, directly followed by the path of its executable.
#pragma once

#include <windows.h>

typedef DWORD AppFlags;
const AppFlags kKeepAlive = 0x1;          // minimized instead of closed; Close All leaves it
const AppFlags kHideWhenInactive = 0x2;   // listed only while it is the foreground window

// Key texts hold at most 259 characters and the terminator.
const int kKeyTextChars = 260;
// Value names are "CP" and a signed 32-bit number: at most 13 characters.
const int kValueNameChars = 20;

// Fills keyText with title (cut to the task list's 47 characters) and the executable path of
// window's process, cut to the room left. FALSE when no path could be appended; keyText then
// holds the title alone.
BOOL BuildKeyText(HWND window, LPCWSTR title, WCHAR keyText[kKeyTextChars]);

// The value name of a key text, in AppState's value-name buffer until the next call.
LPCWSTR AppFlagsValueName(LPCWSTR keyText);

// 0 when the program has no value.
AppFlags ReadAppFlags(LPCWSTR keyText);
// Stores the marks; 0 deletes the program's value.
void WriteAppFlags(LPCWSTR keyText, AppFlags flags);

// The task list's filter: the marks of window's program, known by the title the list read for
// it (null counts as empty).
AppFlags AppFlagsFilter(HWND window, LPCWSTR title);
