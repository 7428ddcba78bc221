// UTF-16 string functions: the C runtime's wcs* family and the Win32 lstr* and Char* functions.
#include "crt_internal.h"

#include "base/text.h"

#include <unicode/ucol.h>
#include <unicode/uloc.h>

#include <cstdlib>
#include <cstring>

PPC_CRT_ANCHOR(__ppc_crt_string);

namespace {

// Case-insensitive comparisons fold both sides the way registry and file names are folded.
int FoldedDifference(WCHAR a, WCHAR b) { return int(base::FoldCase(a)) - int(base::FoldCase(b)); }

int Sign(int v) { return (v > 0) - (v < 0); }

}  // namespace

size_t wcslen(const WCHAR* s)
{
    const WCHAR* p = s;
    while (*p) ++p;
    return size_t(p - s);
}

size_t wcsnlen(const WCHAR* s, size_t maxCount)
{
    size_t n = 0;
    while (n < maxCount && s[n]) ++n;
    return n;
}

WCHAR* wcscpy(WCHAR* dst, const WCHAR* src)
{
    WCHAR* d = dst;
    while ((*d++ = *src++)) {}
    return dst;
}

WCHAR* wcsncpy(WCHAR* dst, const WCHAR* src, size_t count)
{
    size_t i = 0;
    for (; i < count && src[i]; ++i) dst[i] = src[i];
    for (; i < count; ++i) dst[i] = 0;
    return dst;
}

WCHAR* wcscat(WCHAR* dst, const WCHAR* src)
{
    wcscpy(dst + wcslen(dst), src);
    return dst;
}

WCHAR* wcsncat(WCHAR* dst, const WCHAR* src, size_t count)
{
    WCHAR* d = dst + wcslen(dst);
    size_t i = 0;
    for (; i < count && src[i]; ++i) d[i] = src[i];
    d[i] = 0;
    return dst;
}

int wcscmp(const WCHAR* a, const WCHAR* b)
{
    while (*a && *a == *b) ++a, ++b;
    return Sign(int(*a) - int(*b));
}

int wcsncmp(const WCHAR* a, const WCHAR* b, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        if (a[i] != b[i]) return Sign(int(a[i]) - int(b[i]));
        if (!a[i]) break;
    }
    return 0;
}

int _wcsicmp(const WCHAR* a, const WCHAR* b)
{
    for (;; ++a, ++b) {
        int d = FoldedDifference(*a, *b);
        if (d || !*a) return d;
    }
}

int _wcsnicmp(const WCHAR* a, const WCHAR* b, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        int d = FoldedDifference(a[i], b[i]);
        if (d || !a[i]) return d;
    }
    return 0;
}

// The terminator counts as part of the string, as in the C library.
const WCHAR* wcschr(const WCHAR* s, WCHAR c)
{
    for (;; ++s) {
        if (*s == c) return s;
        if (!*s) return nullptr;
    }
}
WCHAR* wcschr(WCHAR* s, WCHAR c)
{
    return const_cast<WCHAR*>(wcschr(const_cast<const WCHAR*>(s), c));
}

const WCHAR* wcsrchr(const WCHAR* s, WCHAR c)
{
    const WCHAR* found = nullptr;
    for (;; ++s) {
        if (*s == c) found = s;
        if (!*s) return found;
    }
}
WCHAR* wcsrchr(WCHAR* s, WCHAR c)
{
    return const_cast<WCHAR*>(wcsrchr(const_cast<const WCHAR*>(s), c));
}

const WCHAR* wcsstr(const WCHAR* s, const WCHAR* find)
{
    if (!*find) return s;
    size_t n = wcslen(find);
    for (; *s; ++s) {
        if (*s == *find && wcsncmp(s, find, n) == 0) return s;
    }
    return nullptr;
}
WCHAR* wcsstr(WCHAR* s, const WCHAR* find)
{
    return const_cast<WCHAR*>(wcsstr(const_cast<const WCHAR*>(s), find));
}

static bool InSet(WCHAR c, const WCHAR* set)
{
    for (; *set; ++set)
        if (*set == c) return true;
    return false;
}

const WCHAR* wcspbrk(const WCHAR* s, const WCHAR* set)
{
    for (; *s; ++s)
        if (InSet(*s, set)) return s;
    return nullptr;
}
WCHAR* wcspbrk(WCHAR* s, const WCHAR* set)
{
    return const_cast<WCHAR*>(wcspbrk(const_cast<const WCHAR*>(s), set));
}

size_t wcsspn(const WCHAR* s, const WCHAR* set)
{
    size_t n = 0;
    while (s[n] && InSet(s[n], set)) ++n;
    return n;
}

size_t wcscspn(const WCHAR* s, const WCHAR* set)
{
    size_t n = 0;
    while (s[n] && !InSet(s[n], set)) ++n;
    return n;
}

WCHAR* wcstok(WCHAR* s, const WCHAR* delimiters)
{
    thread_local WCHAR* next = nullptr;
    if (!s) s = next;
    if (!s) return nullptr;
    s += wcsspn(s, delimiters);
    if (!*s) {
        next = nullptr;
        return nullptr;
    }
    WCHAR* end = s + wcscspn(s, delimiters);
    if (*end) {
        *end = 0;
        next = end + 1;
    } else {
        next = nullptr;
    }
    return s;
}

WCHAR* _wcsdup(const WCHAR* s)
{
    if (!s) return nullptr;
    size_t bytes = (wcslen(s) + 1) * sizeof(WCHAR);
    auto* copy = static_cast<WCHAR*>(malloc(bytes));
    if (copy) memcpy(copy, s, bytes);
    return copy;
}

WCHAR* _wcslwr(WCHAR* s)
{
    for (WCHAR* p = s; *p; ++p) *p = base::ToLower(*p);
    return s;
}

WCHAR* _wcsupr(WCHAR* s)
{
    for (WCHAR* p = s; *p; ++p) *p = base::ToUpper(*p);
    return s;
}

WCHAR* _wcsrev(WCHAR* s)
{
    size_t n = wcslen(s);
    for (size_t i = 0; i < n / 2; ++i) {
        WCHAR t = s[i];
        s[i] = s[n - 1 - i];
        s[n - 1 - i] = t;
    }
    return s;
}

WCHAR* wmemcpy(WCHAR* dst, const WCHAR* src, size_t count)
{
    if (count) memcpy(dst, src, count * sizeof(WCHAR));
    return dst;
}

WCHAR* wmemmove(WCHAR* dst, const WCHAR* src, size_t count)
{
    if (count) memmove(dst, src, count * sizeof(WCHAR));
    return dst;
}

WCHAR* wmemset(WCHAR* dst, WCHAR c, size_t count)
{
    for (size_t i = 0; i < count; ++i) dst[i] = c;
    return dst;
}

int wmemcmp(const WCHAR* a, const WCHAR* b, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return 0;
}

const WCHAR* wmemchr(const WCHAR* s, WCHAR c, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (s[i] == c) return s + i;
    return nullptr;
}
WCHAR* wmemchr(WCHAR* s, WCHAR c, size_t count)
{
    return const_cast<WCHAR*>(wmemchr(const_cast<const WCHAR*>(s), c, count));
}

// ---- Win32 text functions -----------------------------------------------------------------------
// The platform compares these linguistically; the device compares code units (folded for the
// case-insensitive forms), which orders the text programs use (names, words) the same way.
namespace {

const WCHAR kEmpty[] = {0};
const WCHAR* OrEmpty(const WCHAR* s) { return s ? s : kEmpty; }

bool IsCombining(WCHAR c) { return c >= 0x300 && c <= 0x36F; }
bool IsHighSurrogate(WCHAR c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(WCHAR c) { return c >= 0xDC00 && c <= 0xDFFF; }

// One character given in place of a string pointer (its high word zero), as CharLowerW allows.
bool IsSingleCharacter(LPCWSTR p) { return (reinterpret_cast<ULONG_PTR>(p) >> 16) == 0; }

template <char16_t (*Map)(char16_t)> LPWSTR MapInPlace(LPWSTR s)
{
    if (IsSingleCharacter(s)) {
        WCHAR c = WCHAR(reinterpret_cast<ULONG_PTR>(s));
        return reinterpret_cast<LPWSTR>(ULONG_PTR(Map(c)));
    }
    for (WCHAR* p = s; *p; ++p) *p = Map(*p);
    return s;
}

template <char16_t (*Map)(char16_t)> DWORD MapBuffer(LPWSTR s, DWORD count)
{
    if (!s) return 0;
    for (DWORD i = 0; i < count; ++i) s[i] = Map(s[i]);
    return count;
}

constexpr DWORD kCompareFlags = NORM_IGNORECASE | NORM_IGNORENONSPACE | NORM_IGNORESYMBOLS |
                                NORM_IGNOREKANATYPE | NORM_IGNOREWIDTH | SORT_STRINGSORT;
constexpr int kCollateFailed = 2;

// One collator per thread and locale: ICU collators are not to be shared between threads.
struct Collator {
    LCID locale = 0;
    UCollator* collator = nullptr;
    DWORD flags = ~DWORD(0);   // the comparison flags its strength and attributes are set for
    ~Collator() { if (collator) ucol_close(collator); }
};

Collator* CollatorFor(LCID locale)
{
    thread_local Collator cached;
    if (locale == LOCALE_USER_DEFAULT || locale == LOCALE_SYSTEM_DEFAULT || locale == 0)
        locale = 0x0409;   // the device's user and system locale
    if (cached.collator && cached.locale == locale) return &cached;
    char name[ULOC_FULLNAME_CAPACITY] = "en_US";
    UErrorCode status = U_ZERO_ERROR;
    if (uloc_getLocaleForLCID(locale, name, sizeof name, &status) <= 0 || U_FAILURE(status))
        return nullptr;
    status = U_ZERO_ERROR;
    UCollator* c = ucol_open(name, &status);
    if (U_FAILURE(status)) {
        if (c) ucol_close(c);
        return nullptr;
    }
    if (cached.collator) ucol_close(cached.collator);
    cached.locale = locale;
    cached.collator = c;
    cached.flags = ~DWORD(0);
    return &cached;
}

// A linguistic comparison as CompareStringW makes it: -1, 0 or 1, or kCollateFailed for a
// locale the device does not know.
int Collate(LCID locale, DWORD flags, const WCHAR* a, int na, const WCHAR* b, int nb)
{
    Collator* cached = CollatorFor(locale);
    if (!cached) return kCollateFailed;
    UCollator* c = cached->collator;
    // Set only when the flags differ from the last comparison's: the same calls come again and
    // again (a list compared against a table), and setting an attribute is not free.
    const DWORD levels = flags & (NORM_IGNORENONSPACE | NORM_IGNORECASE | NORM_IGNORESYMBOLS);
    if (cached->flags != levels) {
        UErrorCode status = U_ZERO_ERROR;
        UColAttributeValue strength = UCOL_TERTIARY;
        if (flags & NORM_IGNORENONSPACE) strength = UCOL_PRIMARY;
        else if (flags & NORM_IGNORECASE) strength = UCOL_SECONDARY;
        ucol_setStrength(c, strength);
        // Ignoring accents but not case keeps case as its own level.
        ucol_setAttribute(c, UCOL_CASE_LEVEL,
                          (flags & NORM_IGNORENONSPACE) && !(flags & NORM_IGNORECASE) ? UCOL_ON
                                                                                      : UCOL_OFF,
                          &status);
        ucol_setAttribute(c, UCOL_ALTERNATE_HANDLING,
                          (flags & NORM_IGNORESYMBOLS) ? UCOL_SHIFTED : UCOL_NON_IGNORABLE, &status);
        cached->flags = U_SUCCESS(status) ? levels : ~DWORD(0);
    }
    int32_t la = na < 0 ? int32_t(wcslen(a)) : na;
    int32_t lb = nb < 0 ? int32_t(wcslen(b)) : nb;
    UCollationResult r = ucol_strcoll(c, reinterpret_cast<const UChar*>(a), la,
                                      reinterpret_cast<const UChar*>(b), lb);
    return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}

}  // namespace

extern "C" {

int WINAPI lstrlenW(LPCWSTR s) { return s ? int(wcslen(s)) : 0; }

LPWSTR WINAPI lstrcpyW(LPWSTR dst, LPCWSTR src)
{
    if (!dst) return nullptr;
    return wcscpy(dst, OrEmpty(src));
}

LPWSTR WINAPI lstrcpynW(LPWSTR dst, LPCWSTR src, int max)
{
    if (!dst || max <= 0) return dst;
    src = OrEmpty(src);
    int i = 0;
    for (; i < max - 1 && src[i]; ++i) dst[i] = src[i];
    dst[i] = 0;
    return dst;
}

LPWSTR WINAPI lstrcatW(LPWSTR dst, LPCWSTR src)
{
    if (!dst) return nullptr;
    return wcscat(dst, OrEmpty(src));
}

// lstrcmpW and lstrcmpiW sort as CompareStringW does for the user's locale ("a" before "B"); wcscmp
// and _wcsicmp stay ordinal.
int WINAPI lstrcmpW(LPCWSTR a, LPCWSTR b)
{
    return Collate(LOCALE_USER_DEFAULT, 0, OrEmpty(a), -1, OrEmpty(b), -1);
}

int WINAPI lstrcmpiW(LPCWSTR a, LPCWSTR b)
{
    return Collate(LOCALE_USER_DEFAULT, NORM_IGNORECASE, OrEmpty(a), -1, OrEmpty(b), -1);
}

LPWSTR WINAPI CharLowerW(LPWSTR s) { return MapInPlace<base::ToLower>(s); }
LPWSTR WINAPI CharUpperW(LPWSTR s) { return MapInPlace<base::ToUpper>(s); }
DWORD WINAPI CharLowerBuffW(LPWSTR s, DWORD count) { return MapBuffer<base::ToLower>(s, count); }
DWORD WINAPI CharUpperBuffW(LPWSTR s, DWORD count) { return MapBuffer<base::ToUpper>(s, count); }

// A character is a code unit, a surrogate pair, and the combining marks that follow either.
LPWSTR WINAPI CharNextW(LPCWSTR s)
{
    if (!s || !*s) return const_cast<LPWSTR>(s);
    if (IsHighSurrogate(s[0]) && IsLowSurrogate(s[1]))
        s += 2;
    else
        ++s;
    while (IsCombining(*s)) ++s;
    return const_cast<LPWSTR>(s);
}

LPWSTR WINAPI CharPrevW(LPCWSTR start, LPCWSTR current)
{
    if (!start || !current || current <= start) return const_cast<LPWSTR>(start);
    const WCHAR* p = current - 1;
    while (p > start && IsCombining(*p)) --p;
    if (p > start && IsLowSurrogate(*p) && IsHighSurrogate(p[-1])) --p;
    return const_cast<LPWSTR>(p);
}

int WINAPI CompareStringW(LCID locale, DWORD flags, LPCWSTR a, int na, LPCWSTR b, int nb)
{
    if (!a || !b || na < -1 || nb < -1) {
        coredll::crt::SetError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (flags & ~kCompareFlags) {
        coredll::crt::SetError(ERROR_INVALID_FLAGS);
        return 0;
    }
    int order = Collate(locale, flags, a, na, b, nb);
    if (order == kCollateFailed) {
        coredll::crt::SetError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return order + CSTR_EQUAL;
}

int WINAPI LCMapStringW(LCID, DWORD flags, LPCWSTR src, int nsrc, LPWSTR dst, int ndst)
{
    bool lower = flags & LCMAP_LOWERCASE, upper = flags & LCMAP_UPPERCASE;
    if (!src || nsrc < -1 || ndst < 0 || (ndst && !dst) || (lower && upper)) {
        coredll::crt::SetError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    size_t n = nsrc < 0 ? wcslen(src) + 1 : size_t(nsrc);  // -1 counts the terminator
    if (ndst == 0) return int(n);
    if (size_t(ndst) < n) {
        coredll::crt::SetError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    for (size_t i = 0; i < n; ++i)
        dst[i] = lower ? base::ToLower(src[i]) : upper ? base::ToUpper(src[i]) : src[i];
    return int(n);
}

}  // extern "C"
