// The six persistent settings, their registry value, and the task bar's visibility.
#pragma once

#include <windows.h>

// Stored as the "Settings" value: six 32-bit little-endian integers, nothing around them.
struct SettingsRecord {
    LONG smartButtonAction = 0;     // 0 a tap closes the program in front, 1 minimizes it
    LONG batteryShown = 0;          // non-zero: the battery strip is shown
    LONG holdDelay = 400;           // tap-and-hold delay, milliseconds
    LONG keepTaskBarShown = 1;      // 0: the task bar hides after a switch
    LONG taskBarMode = 2;           // 0 covers the whole title, 1 to 4 leave room for the clock
    LONG showTaskBarOnStart = 0;    // non-zero: the task bar is shown at start
};

const DWORD kSettingsRecordSize = 24;
static_assert(sizeof(SettingsRecord) == kSettingsRecordSize, "the stored record is 24 bytes");

// Replaces the record with the stored one, or leaves it as it is.
void LoadSettings();
void SaveSettings();
// Shows or hides the task bar and the battery strip, and hands out the hold delay and the
// smart button's tap action.
void ApplySettings();

// Shows or hides the task bar; the next relayout reads the system's clock settings again.
void SetTaskBarShown(BOOL flag);
BOOL IsTaskBarShown();
// Hides the task bar after a switch unless the settings keep it shown.
void HideTaskBarAfterSwitch();

// Whether the auto-start shortcut exists. path (MAX_PATH characters, or null) receives its full
// path, or an empty string when the startup folder cannot be found.
BOOL StartupShortcutPath(LPWSTR path);
// Makes the shortcut exist (non-zero) or not (0); an existing shortcut is left alone.
void SetAutoStart(BOOL flag);
