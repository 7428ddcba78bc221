// wincrt.h - the UTF-16 C runtime of the device: the string, character, conversion and printf
// functions CE programs call on WCHAR text.
//
// The machine's wchar_t is 32-bit and glibc's wide functions work on it, so the device's
// versions are C++ overloads on WCHAR (char16_t) in the global namespace. They sit beside the
// C library's wchar_t functions without clashing: overload resolution picks them for WCHAR
// arguments. The character functions also take int (so 'a' and plain integers are unambiguous);
// a wint_t argument goes to the C library's function, which agrees on ASCII.
//
// Formatting follows the platform's printf: in these wide functions %s and %c are WCHAR text,
// %S, %hs and %hc are narrow (char), %ls/%ws/%lc/%wc are WCHAR; 'l' is 32 bits as on the
// platform, 'll' and I64 are 64 bits, I is pointer-sized. %n is not supported (it prints
// nothing and writes nothing).
//
// The Win32-named text functions (lstrlenW, lstrcmpiW, wsprintfW, ...) are plain C symbols.
#pragma once

#include "winnt.h"

#ifndef RC_INVOKED
#include <cstdarg>
#include <cstddef>
// The C library's wide headers come first: their std:: using-declarations must name only the C
// library's functions, not the overloads below (otherwise &std::wcstol becomes ambiguous).
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#endif  // RC_INVOKED

// ---- Character classes (CE masks for iswctype) --------------------------------------------------
#define _UPPER 0x0001
#define _LOWER 0x0002
#define _DIGIT 0x0004
#define _SPACE 0x0008
#define _PUNCT 0x0010
#define _CONTROL 0x0020
#define _BLANK 0x0040
#define _HEX 0x0080
#define _ALPHA (0x0100 | _UPPER | _LOWER)  // 0x103: any letter, cased or not

// ---- Strings ------------------------------------------------------------------------------------
#ifndef RC_INVOKED
PPC_CRTAPI size_t wcslen(const WCHAR *s);
PPC_CRTAPI size_t wcsnlen(const WCHAR *s, size_t maxCount);
PPC_CRTAPI WCHAR *wcscpy(WCHAR *dst, const WCHAR *src);
PPC_CRTAPI WCHAR *wcsncpy(WCHAR *dst, const WCHAR *src, size_t count);  // pads with zeros
PPC_CRTAPI WCHAR *wcscat(WCHAR *dst, const WCHAR *src);
PPC_CRTAPI WCHAR *wcsncat(WCHAR *dst, const WCHAR *src, size_t count);  // always terminates
PPC_CRTAPI int wcscmp(const WCHAR *a, const WCHAR *b);
PPC_CRTAPI int wcsncmp(const WCHAR *a, const WCHAR *b, size_t count);
// Case-insensitive: both sides are folded (ASCII, Latin-1, Latin Extended-A, Greek, Cyrillic).
PPC_CRTAPI int _wcsicmp(const WCHAR *a, const WCHAR *b);
PPC_CRTAPI int _wcsnicmp(const WCHAR *a, const WCHAR *b, size_t count);
// The older names without the underscore.
inline int wcsicmp(const WCHAR *a, const WCHAR *b) { return _wcsicmp(a, b); }
inline int wcsnicmp(const WCHAR *a, const WCHAR *b, size_t count) { return _wcsnicmp(a, b, count); }
PPC_CRTAPI const WCHAR *wcschr(const WCHAR *s, WCHAR c);
PPC_CRTAPI WCHAR *wcschr(WCHAR *s, WCHAR c);
PPC_CRTAPI const WCHAR *wcsrchr(const WCHAR *s, WCHAR c);
PPC_CRTAPI WCHAR *wcsrchr(WCHAR *s, WCHAR c);
PPC_CRTAPI const WCHAR *wcsstr(const WCHAR *s, const WCHAR *find);
PPC_CRTAPI WCHAR *wcsstr(WCHAR *s, const WCHAR *find);
PPC_CRTAPI const WCHAR *wcspbrk(const WCHAR *s, const WCHAR *set);
PPC_CRTAPI WCHAR *wcspbrk(WCHAR *s, const WCHAR *set);
PPC_CRTAPI size_t wcsspn(const WCHAR *s, const WCHAR *set);
PPC_CRTAPI size_t wcscspn(const WCHAR *s, const WCHAR *set);
// The platform's two-argument form; the position is kept per thread.
PPC_CRTAPI WCHAR *wcstok(WCHAR *s, const WCHAR *delimiters);
// A copy from malloc; release it with free().
PPC_CRTAPI WCHAR *_wcsdup(const WCHAR *s);
PPC_CRTAPI WCHAR *_wcslwr(WCHAR *s);
PPC_CRTAPI WCHAR *_wcsupr(WCHAR *s);
PPC_CRTAPI WCHAR *_wcsrev(WCHAR *s);

PPC_CRTAPI WCHAR *wmemcpy(WCHAR *dst, const WCHAR *src, size_t count);
PPC_CRTAPI WCHAR *wmemmove(WCHAR *dst, const WCHAR *src, size_t count);
PPC_CRTAPI WCHAR *wmemset(WCHAR *dst, WCHAR c, size_t count);
PPC_CRTAPI int wmemcmp(const WCHAR *a, const WCHAR *b, size_t count);
PPC_CRTAPI const WCHAR *wmemchr(const WCHAR *s, WCHAR c, size_t count);
PPC_CRTAPI WCHAR *wmemchr(WCHAR *s, WCHAR c, size_t count);

// ---- Characters ---------------------------------------------------------------------------------
PPC_CRTAPI WCHAR towlower(WCHAR c);
PPC_CRTAPI WCHAR towupper(WCHAR c);
PPC_CRTAPI int towlower(int c);  // values outside 0..0xFFFF come back unchanged
PPC_CRTAPI int towupper(int c);
// Nonzero when c is in any class of mask (the CE masks above).
PPC_CRTAPI int iswctype(WCHAR c, int mask);
PPC_CRTAPI int iswctype(int c, int mask);
PPC_CRTAPI int iswctype(unsigned int c, int mask);
PPC_CRTAPI int iswalpha(WCHAR c);
PPC_CRTAPI int iswupper(WCHAR c);
PPC_CRTAPI int iswlower(WCHAR c);
PPC_CRTAPI int iswdigit(WCHAR c);
PPC_CRTAPI int iswxdigit(WCHAR c);
PPC_CRTAPI int iswspace(WCHAR c);
PPC_CRTAPI int iswpunct(WCHAR c);
PPC_CRTAPI int iswcntrl(WCHAR c);
PPC_CRTAPI int iswalnum(WCHAR c);
PPC_CRTAPI int iswprint(WCHAR c);
PPC_CRTAPI int iswgraph(WCHAR c);
PPC_CRTAPI int iswalpha(int c);
PPC_CRTAPI int iswupper(int c);
PPC_CRTAPI int iswlower(int c);
PPC_CRTAPI int iswdigit(int c);
PPC_CRTAPI int iswxdigit(int c);
PPC_CRTAPI int iswspace(int c);
PPC_CRTAPI int iswpunct(int c);
PPC_CRTAPI int iswcntrl(int c);
PPC_CRTAPI int iswalnum(int c);
PPC_CRTAPI int iswprint(int c);
PPC_CRTAPI int iswgraph(int c);

// ---- Numbers ------------------------------------------------------------------------------------
// long is 32 bits on the platform: these return LONG/ULONG and saturate at the 32-bit limits
// (errno ERANGE), as the platform's do. *end points after the last digit used, or at s when
// there is none.
PPC_CRTAPI LONG wcstol(const WCHAR *s, WCHAR **end, int base);
PPC_CRTAPI ULONG wcstoul(const WCHAR *s, WCHAR **end, int base);
PPC_CRTAPI LONGLONG _wcstoi64(const WCHAR *s, WCHAR **end, int base);
PPC_CRTAPI ULONGLONG _wcstoui64(const WCHAR *s, WCHAR **end, int base);
PPC_CRTAPI double wcstod(const WCHAR *s, WCHAR **end);
PPC_CRTAPI int _wtoi(const WCHAR *s);
PPC_CRTAPI LONG _wtol(const WCHAR *s);
PPC_CRTAPI LONGLONG _wtoi64(const WCHAR *s);
PPC_CRTAPI double _wtof(const WCHAR *s);
// radix 2..36; a negative value has a '-' only in radix 10, others print its two's complement.
PPC_CRTAPI WCHAR *_itow(int value, WCHAR *buffer, int radix);
PPC_CRTAPI WCHAR *_ltow(LONG value, WCHAR *buffer, int radix);
PPC_CRTAPI WCHAR *_ultow(ULONG value, WCHAR *buffer, int radix);
PPC_CRTAPI WCHAR *_i64tow(LONGLONG value, WCHAR *buffer, int radix);
PPC_CRTAPI WCHAR *_ui64tow(ULONGLONG value, WCHAR *buffer, int radix);

// ---- Formatting ---------------------------------------------------------------------------------
// The platform's old unbounded forms: (buffer, format, ...).
PPC_CRTAPI int swprintf(WCHAR *buffer, const WCHAR *format, ...);
PPC_CRTAPI int vswprintf(WCHAR *buffer, const WCHAR *format, va_list args);
// Writes at most count characters. Returns the length when it fits; when the text is longer
// than count, returns -1 and the buffer holds count characters with no terminator. A text of
// exactly count characters is not terminated either.
PPC_CRTAPI int _snwprintf(WCHAR *buffer, size_t count, const WCHAR *format, ...);
PPC_CRTAPI int _vsnwprintf(WCHAR *buffer, size_t count, const WCHAR *format, va_list args);
// The length the text would have, without writing it.
PPC_CRTAPI int _scwprintf(const WCHAR *format, ...);
PPC_CRTAPI int _vscwprintf(const WCHAR *format, va_list args);

// ---- Win32 text functions -----------------------------------------------------------------------
// wsprintfW writes at most 1024 characters including the terminator (1023 of text), as the
// platform does, and returns the number of characters stored without the terminator.
PPC_API int WINAPIV wsprintfW(LPWSTR buffer, LPCWSTR format, ...);
PPC_API int WINAPI wvsprintfW(LPWSTR buffer, LPCWSTR format, va_list args);
PPC_API int WINAPI lstrlenW(LPCWSTR s);  // 0 for NULL
PPC_API LPWSTR WINAPI lstrcpyW(LPWSTR dst, LPCWSTR src);
// Copies at most max - 1 characters and always terminates (when max > 0).
PPC_API LPWSTR WINAPI lstrcpynW(LPWSTR dst, LPCWSTR src, int max);
PPC_API LPWSTR WINAPI lstrcatW(LPWSTR dst, LPCWSTR src);
PPC_API int WINAPI lstrcmpW(LPCWSTR a, LPCWSTR b);
PPC_API int WINAPI lstrcmpiW(LPCWSTR a, LPCWSTR b);
#endif  // RC_INVOKED

#define wsprintf wsprintfW
#define wvsprintf wvsprintfW
#define lstrlen lstrlenW
#define lstrcpy lstrcpyW
#define lstrcpyn lstrcpynW
#define lstrcat lstrcatW
#define lstrcmp lstrcmpW
#define lstrcmpi lstrcmpiW
