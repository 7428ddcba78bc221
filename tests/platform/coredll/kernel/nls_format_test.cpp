// Time and date pictures filled in from a SYSTEMTIME, with the device locale's names.
#include "kernel/nls_format.h"

#include <gtest/gtest.h>

using coredll::LocaleNames;

namespace {

// Checks the time and date picture formatters and the date and time validators against tables of
// expected results. The helper here supplies one fixed set of locale names and At() packs the
// fields of a SYSTEMTIME, so each table row needs only a picture, a few numbers and the text they
// should give. The day names start at Monday and the month names at January, and any expected
// weekday or month name rests on that order.
LocaleNames English()
{
    LocaleNames n;
    n.am = u"AM";
    n.pm = u"PM";
    const char16_t* days[] = {u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday",
                              u"Saturday", u"Sunday"};
    const char16_t* months[] = {u"January", u"February", u"March", u"April", u"May", u"June",
                                u"July", u"August", u"September", u"October", u"November",
                                u"December"};
    for (int i = 0; i < 7; ++i) {
        n.days[i] = days[i];
        // The short forms are the first three letters, so "Tuesday" gives "Tue" and "December"
        // gives "Dec".
        n.shortDays[i] = n.days[i].substr(0, 3);
    }
    for (int i = 0; i < 12; ++i) {
        n.months[i] = months[i];
        n.shortMonths[i] = n.months[i].substr(0, 3);
    }
    return n;
}

SYSTEMTIME At(WORD year, WORD month, WORD day, WORD hour = 0, WORD minute = 0, WORD second = 0)
{
    // Zeroing first leaves wDayOfWeek at 0, which means Sunday in a SYSTEMTIME, whatever the date
    // is.
    SYSTEMTIME t = {};
    t.wYear = year;
    t.wMonth = month;
    t.wDay = day;
    t.wHour = hour;
    t.wMinute = minute;
    t.wSecond = second;
    return t;
}

}  // namespace

TEST(TimePicture, FieldsFlagsAndQuotedText)
{
    struct Case {
        const char16_t* picture;
        WORD hour, minute, second;
        DWORD flags;
        const char16_t* expected;
    };
    // On the 12-hour clock 13 becomes 1 and both 0 and 12 become 12; a single t keeps one letter
    // of the marker. A quote left open runs to the end of the picture.
    const Case cases[] = {
        {u"h:mm:ss tt", 13, 5, 9, 0, u"1:05:09 PM"},
        {u"hh:mm:ss tt", 13, 5, 9, 0, u"01:05:09 PM"},
        {u"HH:mm", 13, 5, 9, 0, u"13:05"},
        {u"H:m:s", 7, 3, 4, 0, u"7:3:4"},
        {u"h:mm tt", 0, 0, 0, 0, u"12:00 AM"},
        {u"h:mm tt", 12, 0, 0, 0, u"12:00 PM"},
        {u"h t", 23, 0, 0, 0, u"11 P"},
        // Dropping a field takes the separator before it along.
        {u"h:mm:ss tt", 13, 5, 9, TIME_NOSECONDS, u"1:05 PM"},
        {u"h:mm:ss tt", 13, 5, 9, TIME_NOMINUTESORSECONDS, u"1 PM"},
        {u"h:mm:ss tt", 13, 5, 9, TIME_NOTIMEMARKER, u"1:05:09"},
        {u"tt h:mm", 13, 5, 9, TIME_NOTIMEMARKER, u"1:05"},
        {u"h:mm", 13, 5, 9, TIME_FORCE24HOURFORMAT, u"13:05"},
        {u"h:mm", 0, 5, 9, TIME_FORCE24HOURFORMAT, u"0:05"},
        {u"h 'o''clock'", 13, 0, 0, 0, u"1 o'clock"},
        {u"'h' h", 13, 0, 0, 0, u"h 1"},
        {u"h 'open", 13, 0, 0, 0, u"1 open"},
    };
    const LocaleNames names = English();
    for (const Case& c : cases) {
        SYSTEMTIME t = At(2026, 12, 22, c.hour, c.minute, c.second);
        EXPECT_EQ(coredll::FormatTimePicture(c.picture, t, c.flags, names), c.expected)
            << std::string(c.picture, c.picture + std::char_traits<char16_t>::length(c.picture));
    }
}

TEST(DatePicture, FieldsAndTheDayOfTheWeekFromTheDateItself)
{
    struct Case {
        const char16_t* picture;
        SYSTEMTIME date;
        const char16_t* expected;
    };
    SYSTEMTIME wrongWeekday = At(2026, 12, 22);
    wrongWeekday.wDayOfWeek = 5;   // ignored: the 22nd is a Tuesday
    // A single y drops the leading zero of the two-digit year: 2005 gives 5, while yy gives 05.
    const Case cases[] = {
        {u"M/d/yy", At(2026, 12, 22), u"12/22/26"},
        {u"dddd, MMMM dd, yyyy", wrongWeekday, u"Tuesday, December 22, 2026"},
        {u"ddd MMM d", At(2026, 12, 27), u"Sun Dec 27"},
        {u"MM/dd/yyyy", At(2005, 3, 7), u"03/07/2005"},
        {u"y yy", At(2005, 3, 7), u"5 05"},
        {u"'day' d gg", At(2005, 3, 7), u"day 7 A.D."},
        {u"dddd", At(2000, 2, 29), u"Tuesday"},
        {u"dddd", At(1601, 1, 1), u"Monday"},
    };
    const LocaleNames names = English();
    for (const Case& c : cases)
        EXPECT_EQ(coredll::FormatDatePicture(c.picture, c.date, names), c.expected);
}

TEST(DatePicture, ValidDatesKnowLeapYearsAndTheCalendarsRange)
{
    // 2024 divides by 4; 1900 divides by 100 but not by 400, so it is a common year, while 2000
    // divides by 400 and is a leap year.
    EXPECT_TRUE(coredll::ValidDate(At(2024, 2, 29)));
    EXPECT_FALSE(coredll::ValidDate(At(2023, 2, 29)));
    EXPECT_FALSE(coredll::ValidDate(At(1900, 2, 29)));
    EXPECT_TRUE(coredll::ValidDate(At(2000, 2, 29)));
    EXPECT_FALSE(coredll::ValidDate(At(2026, 4, 31)));
    // One day before January 1, 1601, where FILETIME starts counting.
    EXPECT_FALSE(coredll::ValidDate(At(1600, 12, 31)));
    EXPECT_FALSE(coredll::ValidDate(At(2026, 13, 1)));
    EXPECT_FALSE(coredll::ValidTime(At(2026, 1, 1, 24)));
}
