// Time and date formatting by the device locale, and the locale's language.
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
