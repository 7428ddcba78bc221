// Time and date pictures ("h:mm:ss tt", "dddd, MMMM dd, yyyy") filled in from a SYSTEMTIME. The
// locale's names come in as data, so that the formatting can be tested without a device.
#pragma once

#include <windows.h>

#include <string>

namespace coredll {

struct LocaleNames {
    std::u16string am, pm;
    std::u16string days[7], shortDays[7];          // Monday first, as LOCALE_SDAYNAME1..7
    std::u16string months[12], shortMonths[12];
};

// Fields in range (the day is checked against the month by ValidDate).
bool ValidTime(const SYSTEMTIME& time);
bool ValidDate(const SYSTEMTIME& date);
// 0 = Sunday, as SYSTEMTIME's wDayOfWeek.
int DayOfWeek(int year, int month, int day);

// h hh H HH m mm s ss t tt, with 'quoted text' ('' for a quote). flags: TIME_NOMINUTESORSECONDS,
// TIME_NOSECONDS, TIME_NOTIMEMARKER (each also drops the separator before what it drops) and
// TIME_FORCE24HOURFORMAT.
std::u16string FormatTimePicture(const std::u16string& picture, const SYSTEMTIME& time,
                                 DWORD flags, const LocaleNames& names);
// d dd ddd dddd M MM MMM MMMM y yy yyyy g gg, with quoted text as above. The day of the week
// comes from the date itself.
std::u16string FormatDatePicture(const std::u16string& picture, const SYSTEMTIME& date,
                                 const LocaleNames& names);

}  // namespace coredll
