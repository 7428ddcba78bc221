// The device locale: its values, time and date formatting by it, and its language.
#include "../client.h"
#include "nls_format.h"

using namespace coredll;

namespace {

std::u16string LocaleString(LCTYPE type)
{
    WCHAR buffer[80];
    int n = GetLocaleInfoW(LOCALE_USER_DEFAULT, type, buffer, 80);
    return n > 0 ? std::u16string(buffer, size_t(n - 1)) : std::u16string();
}

const LocaleNames& Names()
{
    // The names do not change while the device runs; only the clock format does.
    static const LocaleNames names = [] {
        LocaleNames n;
        n.am = LocaleString(LOCALE_S1159);
        n.pm = LocaleString(LOCALE_S2359);
        for (int i = 0; i < 7; ++i) {
            n.days[i] = LocaleString(LOCALE_SDAYNAME1 + i);
            n.shortDays[i] = LocaleString(LOCALE_SABBREVDAYNAME1 + i);
        }
        for (int i = 0; i < 12; ++i) {
            n.months[i] = LocaleString(LOCALE_SMONTHNAME1 + i);
            n.shortMonths[i] = LocaleString(LOCALE_SABBREVMONTHNAME1 + i);
        }
        return n;
    }();
    return names;
}

// What the locale calls give: the text's length with its terminator, or just that length when
// size is 0.
int Result(const std::u16string& text, LPWSTR buffer, int size)
{
    if (size < 0 || (size > 0 && !buffer)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const int needed = int(text.size() + 1);
    if (size == 0) return needed;
    if (size < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    CopyOut(text, buffer, size);
    return needed;
}

}  // namespace

extern "C" {

int WINAPI GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int size)
{
    proto::ViewClock clock;
    const proto::StatusPage* view = View();
    const bool clock24 = view && ReadRecord(view->clock, clock) ? clock.clock24 != 0
                                                                 : Call(proto::Locale{}).clock24 != 0;
    static const char16_t* days[] = {u"Monday", u"Tuesday", u"Wednesday", u"Thursday",
                                     u"Friday", u"Saturday", u"Sunday"};
    static const char16_t* months[] = {u"January", u"February", u"March", u"April", u"May",
                                       u"June", u"July", u"August", u"September", u"October",
                                       u"November", u"December"};
    std::u16string value;
    LCTYPE t = type & 0xFFFF;
    switch (t) {
    case LOCALE_ITIME: value = clock24 ? u"1" : u"0"; break;
    case LOCALE_STIMEFORMAT: value = clock24 ? u"HH:mm:ss" : u"h:mm:ss tt"; break;
    case LOCALE_S1159: value = u"AM"; break;
    case LOCALE_S2359: value = u"PM"; break;
    case LOCALE_STIME: value = u":"; break;
    case LOCALE_SDATE: value = u"/"; break;
    case LOCALE_SSHORTDATE: value = u"M/d/yy"; break;
    case LOCALE_SLONGDATE: value = u"dddd, MMMM dd, yyyy"; break;
    case LOCALE_SYEARMONTH: value = u"MMMM, yyyy"; break;
    case LOCALE_IDATE: value = u"0"; break;
    case LOCALE_ITLZERO: value = clock24 ? u"1" : u"0"; break;
    case LOCALE_SDECIMAL: value = u"."; break;
    case LOCALE_STHOUSAND: value = u","; break;
    case LOCALE_SENGLANGUAGE: value = u"English"; break;
    case LOCALE_SENGCOUNTRY: value = u"United States"; break;
    default:
        if (t >= LOCALE_SDAYNAME1 && t <= LOCALE_SDAYNAME7) value = days[t - LOCALE_SDAYNAME1];
        else if (t >= LOCALE_SMONTHNAME1 && t <= LOCALE_SMONTHNAME12)
            value = months[t - LOCALE_SMONTHNAME1];
        else if (t >= LOCALE_SABBREVDAYNAME1 && t <= LOCALE_SABBREVDAYNAME7)
            value = std::u16string(days[t - LOCALE_SABBREVDAYNAME1]).substr(0, 3);
        else if (t >= LOCALE_SABBREVMONTHNAME1 && t <= LOCALE_SABBREVMONTHNAME12)
            value = std::u16string(months[t - LOCALE_SABBREVMONTHNAME1]).substr(0, 3);
        else {
            SetLastError(ERROR_INVALID_FLAGS);
            return 0;
        }
    }
    return Result(value, data, size);
}

LCID WINAPI GetUserDefaultLCID(void) { return 0x0409; }
LCID WINAPI GetSystemDefaultLCID(void) { return 0x0409; }

int WINAPI GetTimeFormatW(LCID, DWORD flags, const SYSTEMTIME* time, LPCWSTR format,
                          LPWSTR buffer, int size)
{
    constexpr DWORD kKnown = TIME_NOMINUTESORSECONDS | TIME_NOSECONDS | TIME_NOTIMEMARKER |
                             TIME_FORCE24HOURFORMAT | LOCALE_NOUSEROVERRIDE;
    if ((flags & ~kKnown) || (format && (flags & LOCALE_NOUSEROVERRIDE))) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    SYSTEMTIME now;
    if (!time) {
        GetLocalTime(&now);
        time = &now;
    }
    if (!ValidTime(*time)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::u16string picture = format ? std::u16string(format)
                                          : LocaleString(LOCALE_STIMEFORMAT);
    return Result(FormatTimePicture(picture, *time, flags, Names()), buffer, size);
}

int WINAPI GetDateFormatW(LCID, DWORD flags, const SYSTEMTIME* date, LPCWSTR format,
                          LPWSTR buffer, int size)
{
    constexpr DWORD kKinds = DATE_SHORTDATE | DATE_LONGDATE | DATE_YEARMONTH;
    constexpr DWORD kKnown = kKinds | DATE_LTRREADING | DATE_RTLREADING | LOCALE_NOUSEROVERRIDE;
    const DWORD kind = flags & kKinds;
    if ((flags & ~kKnown) || (kind & (kind - 1)) ||
        (format && (kind || (flags & LOCALE_NOUSEROVERRIDE)))) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    SYSTEMTIME today;
    if (!date) {
        GetLocalTime(&today);
        date = &today;
    }
    if (!ValidDate(*date)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string picture;
    if (format) picture = format;
    else if (kind == DATE_LONGDATE) picture = LocaleString(LOCALE_SLONGDATE);
    else if (kind == DATE_YEARMONTH) picture = LocaleString(LOCALE_SYEARMONTH);
    else picture = LocaleString(LOCALE_SSHORTDATE);
    return Result(FormatDatePicture(picture, *date, Names()), buffer, size);
}

LANGID WINAPI GetUserDefaultLangID(void) { return LANGID(GetUserDefaultLCID() & 0xFFFF); }
LANGID WINAPI GetSystemDefaultLangID(void) { return LANGID(GetSystemDefaultLCID() & 0xFFFF); }
LANGID WINAPI GetUserDefaultUILanguage(void) { return GetUserDefaultLangID(); }
LANGID WINAPI GetSystemDefaultUILanguage(void) { return GetSystemDefaultLangID(); }

}  // extern "C"
