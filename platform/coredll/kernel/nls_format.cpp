#include "nls_format.h"

namespace coredll {

namespace {

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : days[month - 1];
}

void AppendNumber(std::u16string& out, int value, int digits)
{
    std::u16string text;
    do {
        text.insert(text.begin(), char16_t(u'0' + value % 10));
        value /= 10;
    } while (value > 0);
    while (int(text.size()) < digits) text.insert(text.begin(), u'0');
    out += text;
}

// The length of the run of picture[i] starting at i.
size_t RunLength(const std::u16string& picture, size_t i)
{
    size_t n = 1;
    while (i + n < picture.size() && picture[i + n] == picture[i]) ++n;
    return n;
}

// Copies quoted text starting at the opening quote; returns the index after the closing one. An
// unterminated quote runs to the end of the picture.
size_t AppendQuoted(const std::u16string& picture, size_t i, std::u16string& out)
{
    ++i;
    while (i < picture.size()) {
        if (picture[i] == u'\'') {
            if (i + 1 < picture.size() && picture[i + 1] == u'\'') {
                out += u'\'';
                i += 2;
                continue;
            }
            return i + 1;
        }
        out += picture[i++];
    }
    return i;
}

}  // namespace

bool ValidTime(const SYSTEMTIME& t)
{
    return t.wHour <= 23 && t.wMinute <= 59 && t.wSecond <= 59 && t.wMilliseconds <= 999;
}

bool ValidDate(const SYSTEMTIME& d)
{
    return d.wYear >= 1601 && d.wYear <= 30827 && d.wMonth >= 1 && d.wMonth <= 12 &&
           d.wDay >= 1 && d.wDay <= DaysInMonth(d.wYear, d.wMonth);
}

int DayOfWeek(int year, int month, int day)
{
    // Zeller's congruence, with January and February counted in the year before.
    if (month < 3) {
        month += 12;
        --year;
    }
    int k = year % 100, j = year / 100;
    int h = (day + 13 * (month + 1) / 5 + k + k / 4 + j / 4 + 5 * j) % 7;   // 0 = Saturday
    return (h + 6) % 7;
}

std::u16string FormatTimePicture(const std::u16string& picture, const SYSTEMTIME& time,
                                 DWORD flags, const LocaleNames& names)
{
    const bool noMinutes = flags & TIME_NOMINUTESORSECONDS;
    const bool noSeconds = noMinutes || (flags & TIME_NOSECONDS);
    const bool noMarker = flags & TIME_NOTIMEMARKER;
    const bool force24 = flags & TIME_FORCE24HOURFORMAT;

    std::u16string out;
    // Where the text after the last field written begins: a dropped field takes the separator
    // before it along, so "h:mm:ss tt" without seconds reads "h:mm tt".
    size_t afterField = 0;
    bool wroteField = false;
    bool droppedFirst = false;   // a leading field was dropped: so is the separator after it
    size_t i = 0;
    while (i < picture.size()) {
        const char16_t c = picture[i];
        if (c == u'\'') {
            i = AppendQuoted(picture, i, out);
            continue;
        }
        if (c != u'h' && c != u'H' && c != u'm' && c != u's' && c != u't') {
            if (!droppedFirst) out += c;
            ++i;
            continue;
        }
        const size_t n = RunLength(picture, i);
        i += n;
        const bool dropped = (c == u'm' && noMinutes) || (c == u's' && noSeconds) ||
                             (c == u't' && noMarker);
        if (dropped) {
            out.resize(wroteField ? afterField : 0);
            droppedFirst = !wroteField;
            continue;
        }
        droppedFirst = false;
        const int digits = n >= 2 ? 2 : 1;
        switch (c) {
        case u'h':
            if (force24) AppendNumber(out, time.wHour, digits);
            else AppendNumber(out, (time.wHour + 11) % 12 + 1, digits);
            break;
        case u'H': AppendNumber(out, time.wHour, digits); break;
        case u'm': AppendNumber(out, time.wMinute, digits); break;
        case u's': AppendNumber(out, time.wSecond, digits); break;
        case u't': {
            const std::u16string& marker = time.wHour < 12 ? names.am : names.pm;
            out += n >= 2 ? marker : marker.substr(0, 1);
            break;
        }
        }
        afterField = out.size();
        wroteField = true;
    }
    return out;
}

std::u16string FormatDatePicture(const std::u16string& picture, const SYSTEMTIME& date,
                                 const LocaleNames& names)
{
    std::u16string out;
    size_t i = 0;
    while (i < picture.size()) {
        const char16_t c = picture[i];
        if (c == u'\'') {
            i = AppendQuoted(picture, i, out);
            continue;
        }
        if (c != u'd' && c != u'M' && c != u'y' && c != u'g') {
            out += c;
            ++i;
            continue;
        }
        const size_t n = RunLength(picture, i);
        i += n;
        switch (c) {
        case u'd':
            if (n <= 2) {
                AppendNumber(out, date.wDay, int(n));
            } else {
                // The names run Monday first; the week's arithmetic runs Sunday first.
                const int day = (DayOfWeek(date.wYear, date.wMonth, date.wDay) + 6) % 7;
                out += n == 3 ? names.shortDays[day] : names.days[day];
            }
            break;
        case u'M':
            if (n <= 2) AppendNumber(out, date.wMonth, int(n));
            else out += n == 3 ? names.shortMonths[date.wMonth - 1] : names.months[date.wMonth - 1];
            break;
        case u'y':
            if (n <= 2) AppendNumber(out, date.wYear % 100, int(n));
            else AppendNumber(out, date.wYear, 4);
            break;
        case u'g': out += u"A.D."; break;
        }
    }
    return out;
}

}  // namespace coredll
