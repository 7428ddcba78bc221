// The device clock: ticks since boot and the wall clock, both kept by the server.
#include "../client.h"

#include <ctime>

using namespace coredll;

namespace {

constexpr int64_t kEpochDifferenceMs = 11644473600000LL;   // 1601-01-01 to 1970-01-01

void ToSystemTime(int64_t ms, SYSTEMTIME* st)
{
    time_t secs = time_t(ms / 1000);
    struct tm t;
    gmtime_r(&secs, &t);
    st->wYear = WORD(t.tm_year + 1900);
    st->wMonth = WORD(t.tm_mon + 1);
    st->wDayOfWeek = WORD(t.tm_wday);
    st->wDay = WORD(t.tm_mday);
    st->wHour = WORD(t.tm_hour);
    st->wMinute = WORD(t.tm_min);
    st->wSecond = WORD(t.tm_sec);
    st->wMilliseconds = WORD(ms % 1000);
}

int DaysInMonth(int year, int month)
{
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// A date that exists (no 30 February, no month 13, no hour 24); the day of the week is ignored.
bool FromSystemTime(const SYSTEMTIME* st, int64_t& ms)
{
    if (!st || st->wMonth < 1 || st->wMonth > 12 || st->wYear < 1601 || st->wYear > 30827 ||
        st->wDay < 1 || st->wDay > DaysInMonth(st->wYear, st->wMonth) || st->wHour > 23 ||
        st->wMinute > 59 || st->wSecond > 59 || st->wMilliseconds > 999)
        return false;
    struct tm t{};
    t.tm_year = st->wYear - 1900;
    t.tm_mon = st->wMonth - 1;
    t.tm_mday = st->wDay;
    t.tm_hour = st->wHour;
    t.tm_min = st->wMinute;
    t.tm_sec = st->wSecond;
    ms = int64_t(timegm(&t)) * 1000 + st->wMilliseconds;
    return true;
}

// Moves a file time by a number of minutes; fails rather than wrap around either end.
BOOL ShiftFileTime(const FILETIME* in, LPFILETIME out, int64_t minutes)
{
    if (!in || !out) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const uint64_t v = (uint64_t(in->dwHighDateTime) << 32) | in->dwLowDateTime;
    const int64_t delta = minutes * 60 * 10000000LL;
    if ((delta < 0 && v < uint64_t(-delta)) || (delta > 0 && v > UINT64_MAX - uint64_t(delta))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const uint64_t r = v + uint64_t(delta);
    out->dwLowDateTime = DWORD(r);
    out->dwHighDateTime = DWORD(r >> 32);
    return TRUE;
}

// The device's wall clock, from the status page where there is one.
void WallClock(int64_t& utcMs, int32_t& zoneMinutes)
{
    proto::ViewClock clock;
    if (const proto::StatusPage* view = View(); view && ReadRecord(view->clock, clock)) {
        utcMs = clock.utcBase + DeviceNow();
        zoneMinutes = clock.zoneMinutes;
        return;
    }
    proto::GetTime::Reply r = Call(proto::GetTime{});
    utcMs = r.utcMs;
    zoneMinutes = r.zoneMinutes;
}

}  // namespace

extern "C" {

DWORD WINAPI GetTickCount(void)
{
    if (Generation()) return DeviceTick();
    return Call(proto::GetTime{}).tick;
}

void WINAPI GetSystemTime(LPSYSTEMTIME st)
{
    if (!st) return;
    int64_t utcMs;
    int32_t zoneMinutes;
    WallClock(utcMs, zoneMinutes);
    ToSystemTime(utcMs, st);
}

void WINAPI GetLocalTime(LPSYSTEMTIME st)
{
    if (!st) return;
    int64_t utcMs;
    int32_t zoneMinutes;
    WallClock(utcMs, zoneMinutes);
    ToSystemTime(utcMs + int64_t(zoneMinutes) * 60000, st);
}

// The clock of the whole device moves; every top-level window hears WM_TIMECHANGE.
BOOL WINAPI SetSystemTime(const SYSTEMTIME* st)
{
    int64_t ms;
    if (!FromSystemTime(st, ms) || Call(proto::SetClock{ms}).error) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

BOOL WINAPI SetLocalTime(const SYSTEMTIME* st)
{
    int64_t ms;
    if (!FromSystemTime(st, ms) ||
        Call(proto::SetClock{ms - int64_t(Call(proto::GetTime{}).zoneMinutes) * 60000}).error) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

BOOL WINAPI SystemTimeToFileTime(const SYSTEMTIME* st, LPFILETIME ft)
{
    int64_t ms;
    if (!ft || !FromSystemTime(st, ms)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    uint64_t v = uint64_t(ms + kEpochDifferenceMs) * 10000;
    ft->dwLowDateTime = DWORD(v);
    ft->dwHighDateTime = DWORD(v >> 32);
    return TRUE;
}

BOOL WINAPI FileTimeToSystemTime(const FILETIME* ft, LPSYSTEMTIME st)
{
    // File times are signed: one with the high bit set is no time at all.
    if (!ft || !st || (ft->dwHighDateTime & 0x80000000)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    uint64_t v = (uint64_t(ft->dwHighDateTime) << 32) | ft->dwLowDateTime;
    ToSystemTime(int64_t(v / 10000) - kEpochDifferenceMs, st);
    return TRUE;
}

void WINAPI GetSystemTimeAsFileTime(LPFILETIME ft)
{
    SYSTEMTIME st;
    GetSystemTime(&st);
    SystemTimeToFileTime(&st, ft);
}

LONG WINAPI CompareFileTime(const FILETIME* a, const FILETIME* b)
{
    const uint64_t x = (uint64_t(a->dwHighDateTime) << 32) | a->dwLowDateTime;
    const uint64_t y = (uint64_t(b->dwHighDateTime) << 32) | b->dwLowDateTime;
    return x < y ? -1 : x > y ? 1 : 0;
}

// The device has one fixed offset from UTC (no daylight saving rules), set with the clock.
BOOL WINAPI FileTimeToLocalFileTime(const FILETIME* utc, LPFILETIME local)
{
    return ShiftFileTime(utc, local, Call(proto::GetTime{}).zoneMinutes);
}

BOOL WINAPI LocalFileTimeToFileTime(const FILETIME* local, LPFILETIME utc)
{
    return ShiftFileTime(local, utc, -Call(proto::GetTime{}).zoneMinutes);
}

DWORD WINAPI GetTimeZoneInformation(LPTIME_ZONE_INFORMATION info)
{
    if (!info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return TIME_ZONE_ID_INVALID;
    }
    *info = TIME_ZONE_INFORMATION{};
    info->Bias = -LONG(Call(proto::GetTime{}).zoneMinutes);
    return TIME_ZONE_ID_UNKNOWN;
}

}  // extern "C"

extern "C" {

// The host's monotonic clock in nanoseconds: for measuring, not for the device's time.
BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* count)
{
    if (!count) return FALSE;
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    count->QuadPart = LONGLONG(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
    return TRUE;
}

BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* frequency)
{
    if (!frequency) return FALSE;
    frequency->QuadPart = 1000000000LL;
    return TRUE;
}

}  // extern "C"
