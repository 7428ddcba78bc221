// The clock settings live in the registry and the locale; the shell re-reads them each minute
// and when told that settings changed.
#include "Clock.h"

namespace shell {

namespace {

bool ReadFlag(HKEY root, const WCHAR* path, const WCHAR* name)
{
    HKEY key;
    if (RegOpenKeyExW(root, path, 0, 0, &key) != ERROR_SUCCESS) return false;
    DWORD value = 0, size = sizeof(value), type = 0;
    bool set = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value),
                                &size) == ERROR_SUCCESS &&
               size == sizeof(value) && value != 0;
    RegCloseKey(key);
    return set;
}

WCHAR* AppendNumber(WCHAR* out, int n, int digits)
{
    WCHAR buffer[8];
    int count = 0;
    do {
        buffer[count++] = WCHAR('0' + n % 10);
        n /= 10;
    } while (n > 0 && count < 7);
    while (count < digits) buffer[count++] = '0';
    while (count > 0) *out++ = buffer[--count];
    return out;
}

}  // namespace

ClockSettings ReadClockSettings()
{
    ClockSettings s;
    s.limited = ReadFlag(HKEY_LOCAL_MACHINE, TEXT("Software\\Microsoft\\Shell\\Taskbar"),
                         TEXT("LimitedClock"));
    s.analog = ReadFlag(HKEY_CURRENT_USER, TEXT("Software\\Microsoft\\Shell"),
                        TEXT("AnalogClock"));
    WCHAR format[24] = {};
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ITIME, format, 24) > 0)
        s.hour24 = format[0] == '1';
    return s;
}

void FormatClock(const SYSTEMTIME& time, bool hour24, WCHAR* out)
{
    int hour = time.wHour % 24;
    if (!hour24) hour = (hour + 11) % 12 + 1;
    out = AppendNumber(out, hour, 1);
    *out++ = ':';
    out = AppendNumber(out, time.wMinute % 60, 2);
    *out = 0;
}

UINT MillisecondsToNextMinute(const SYSTEMTIME& time)
{
    UINT second = time.wSecond % 60, ms = time.wMilliseconds % 1000;
    return (60 - second) * 1000 - ms;
}

}  // namespace shell
