// The taskbar clock's settings and text.
#pragma once

#include <windows.h>

namespace shell {

struct ClockSettings {
    bool limited = false;   // shown only while the desktop is in front
    bool analog = false;    // a clock face instead of digits
    bool hour24 = false;    // the locale's time format
    bool operator==(const ClockSettings&) const = default;
};

// HKEY_LOCAL_MACHINE "Software\Microsoft\Shell\Taskbar" "LimitedClock" and HKEY_CURRENT_USER
// "Software\Microsoft\Shell" "AnalogClock" (non-zero DWORDs), and LOCALE_ITIME.
ClockSettings ReadClockSettings();

// "9:05", "12:30" (12-hour: 0 shows as 12) or "0:07" (24-hour). out holds at least 8 chars.
void FormatClock(const SYSTEMTIME& time, bool hour24, WCHAR* out);

// Milliseconds until the next minute starts.
UINT MillisecondsToNextMinute(const SYSTEMTIME& time);

}  // namespace shell
