// Number conversions (wcstol and friends, _wtoi, _itow) and code page conversions
// (MultiByteToWideChar, WideCharToMultiByte) for UTF-16 text.
#include "crt_internal.h"

#include "base/text.h"

#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <locale.h>

PPC_CRT_ANCHOR(__ppc_crt_convert);

// The client library's SetLastError, when it is linked in.
#pragma weak SetLastError

namespace coredll::crt {

void SetError(DWORD error)
{
    if (&SetLastError) SetLastError(error);
}

// Windows-1252 for 0x80..0x9F; the rest of the bytes are Latin-1. The five bytes 1252 leaves
// undefined map to the C1 controls of the same value, as the platform maps them.
namespace {
const WCHAR k1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
}  // namespace

WCHAR FromAnsi(unsigned char byte)
{
    return byte >= 0x80 && byte < 0xA0 ? k1252[byte - 0x80] : byte;
}

int ToAnsi(WCHAR c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return c;
    for (int i = 0; i < 32; ++i)
        if (k1252[i] == c) return 0x80 + i;
    return 0;
}

}  // namespace coredll::crt

using coredll::crt::SetError;

// ---- Integers -----------------------------------------------------------------------------------
namespace {

struct Parsed {
    uint64_t magnitude = 0;
    bool negative = false;
    bool overflow = false;  // the magnitude did not fit in 64 bits
    bool valid = true;      // false for a bad base
};

int DigitValue(WCHAR c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 99;
}

// Leading white space, a sign, the "0x" of base 16 (or base 0), then digits. *end is set after
// the last digit, or to s itself when there is no digit.
Parsed ParseInteger(const WCHAR* s, WCHAR** end, int base)
{
    Parsed r;
    if (end) *end = const_cast<WCHAR*>(s);
    if (!s || base < 0 || base == 1 || base > 36) {
        r.valid = false;
        errno = EINVAL;
        return r;
    }
    const WCHAR* p = s;
    while (iswspace(*p)) ++p;
    if (*p == '-' || *p == '+') r.negative = *p++ == '-';
    bool hexPrefix = p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && DigitValue(p[2]) < 16;
    if (base == 0) base = hexPrefix ? 16 : (p[0] == '0' ? 8 : 10);
    if (base == 16 && hexPrefix) p += 2;
    const WCHAR* digits = p;
    for (; DigitValue(*p) < base; ++p) {
        uint64_t d = uint64_t(DigitValue(*p));
        if (r.magnitude > (UINT64_MAX - d) / uint64_t(base))
            r.overflow = true;
        else
            r.magnitude = r.magnitude * uint64_t(base) + d;
    }
    if (p == digits) {
        r.negative = false;
        return r;
    }
    if (end) *end = const_cast<WCHAR*>(p);
    return r;
}

// Saturates a parsed value to a signed range [-(max + 1), max].
int64_t ToSigned(const Parsed& r, uint64_t max)
{
    if (r.negative) {
        if (r.overflow || r.magnitude > max + 1) {
            errno = ERANGE;
            return -int64_t(max) - 1;
        }
        return r.magnitude == max + 1 ? -int64_t(max) - 1 : -int64_t(r.magnitude);
    }
    if (r.overflow || r.magnitude > max) {
        errno = ERANGE;
        return int64_t(max);
    }
    return int64_t(r.magnitude);
}

// An unsigned result; a negative input is negated in the result type, as the C library does.
uint64_t ToUnsigned(const Parsed& r, uint64_t max)
{
    if (r.overflow || r.magnitude > max) {
        errno = ERANGE;
        return max;
    }
    return r.negative ? (0 - r.magnitude) & max : r.magnitude;
}

WCHAR* FormatUnsigned(uint64_t value, bool negative, WCHAR* buffer, int radix)
{
    if (!buffer) return buffer;
    if (radix < 2 || radix > 36) {
        errno = EINVAL;
        buffer[0] = 0;
        return buffer;
    }
    WCHAR digits[65];
    int n = 0;
    do {
        int d = int(value % unsigned(radix));
        digits[n++] = WCHAR(d < 10 ? '0' + d : 'a' + d - 10);
        value /= unsigned(radix);
    } while (value);
    WCHAR* out = buffer;
    if (negative) *out++ = '-';
    while (n) *out++ = digits[--n];
    *out = 0;
    return buffer;
}

WCHAR* FormatSigned(int64_t value, uint64_t mask, WCHAR* buffer, int radix)
{
    if (radix == 10 && value < 0)
        return FormatUnsigned(0 - uint64_t(value), true, buffer, radix);
    return FormatUnsigned(uint64_t(value) & mask, false, buffer, radix);
}

}  // namespace

LONG wcstol(const WCHAR* s, WCHAR** end, int base)
{
    return LONG(ToSigned(ParseInteger(s, end, base), INT32_MAX));
}

ULONG wcstoul(const WCHAR* s, WCHAR** end, int base)
{
    return ULONG(ToUnsigned(ParseInteger(s, end, base), UINT32_MAX));
}

LONGLONG _wcstoi64(const WCHAR* s, WCHAR** end, int base)
{
    return ToSigned(ParseInteger(s, end, base), INT64_MAX);
}

ULONGLONG _wcstoui64(const WCHAR* s, WCHAR** end, int base)
{
    return ToUnsigned(ParseInteger(s, end, base), UINT64_MAX);
}

int _wtoi(const WCHAR* s) { return s ? int(wcstol(s, nullptr, 10)) : 0; }
LONG _wtol(const WCHAR* s) { return s ? wcstol(s, nullptr, 10) : 0; }
LONGLONG _wtoi64(const WCHAR* s) { return s ? _wcstoi64(s, nullptr, 10) : 0; }

WCHAR* _itow(int value, WCHAR* buffer, int radix)
{
    return FormatSigned(value, UINT32_MAX, buffer, radix);
}

WCHAR* _ltow(LONG value, WCHAR* buffer, int radix)
{
    return FormatSigned(value, UINT32_MAX, buffer, radix);
}

WCHAR* _ultow(ULONG value, WCHAR* buffer, int radix)
{
    return FormatUnsigned(value, false, buffer, radix);
}

WCHAR* _i64tow(LONGLONG value, WCHAR* buffer, int radix)
{
    return FormatSigned(value, UINT64_MAX, buffer, radix);
}

WCHAR* _ui64tow(ULONGLONG value, WCHAR* buffer, int radix)
{
    return FormatUnsigned(value, false, buffer, radix);
}

// ---- Floating point -----------------------------------------------------------------------------
// The ASCII prefix of the text is handed to strtod in the "C" locale, so the decimal point is
// always '.', whatever the host locale.
double wcstod(const WCHAR* s, WCHAR** end)
{
    if (end) *end = const_cast<WCHAR*>(s);
    if (!s) return 0.0;
    std::string narrow;
    for (const WCHAR* p = s; *p && *p < 0x80; ++p) narrow += char(*p);
    static locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
    char* stop = nullptr;
    double value = strtod_l(narrow.c_str(), &stop, cLocale);
    if (end) *end = const_cast<WCHAR*>(s + (stop - narrow.c_str()));
    return value;
}

double _wtof(const WCHAR* s) { return wcstod(s, nullptr); }

// ---- Code pages ---------------------------------------------------------------------------------
namespace {

bool IsAnsiCodePage(UINT cp)
{
    return cp == CP_ACP || cp == CP_OEMCP || cp == CP_THREAD_ACP || cp == 1252;
}

// Copies the converted text out the platform's way: size 0 asks for the length; a short buffer
// fails with ERROR_INSUFFICIENT_BUFFER.
template <class Char, class Text> int CopyConverted(const Text& text, Char* out, int size)
{
    if (size == 0) return int(text.size());
    if (size_t(size) < text.size()) {
        SetError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    for (size_t i = 0; i < text.size(); ++i) out[i] = Char(text[i]);
    return int(text.size());
}

}  // namespace

extern "C" {

UINT WINAPI GetACP(void) { return 1252; }
UINT WINAPI GetOEMCP(void) { return 437; }

int WINAPI MultiByteToWideChar(UINT cp, DWORD flags, LPCSTR src, int srcBytes, LPWSTR dst,
                               int dstChars)
{
    if (!src || srcBytes == 0 || srcBytes < -1 || dstChars < 0 || (dstChars && !dst)) {
        SetError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    size_t n = srcBytes < 0 ? strlen(src) + 1 : size_t(srcBytes);  // -1 counts the terminator
    std::string_view bytes(src, n);
    std::u16string text;
    if (cp == CP_UTF8) {
        if (flags & MB_ERR_INVALID_CHARS) {
            auto strict = base::DecodeUtf8Strict(bytes);
            if (!strict) {
                SetError(ERROR_NO_UNICODE_TRANSLATION);
                return 0;
            }
            text = std::move(*strict);
        } else {
            text = base::Utf8ToUtf16(bytes);
        }
    } else if (IsAnsiCodePage(cp)) {
        text.reserve(n);
        for (unsigned char b : bytes) text += coredll::crt::FromAnsi(b);
    } else {
        SetError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return CopyConverted(text, dst, dstChars);
}

int WINAPI WideCharToMultiByte(UINT cp, DWORD, LPCWSTR src, int srcChars, LPSTR dst, int dstBytes,
                               LPCSTR defaultChar, LPBOOL usedDefault)
{
    if (!src || srcChars == 0 || srcChars < -1 || dstBytes < 0 || (dstBytes && !dst)) {
        SetError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    size_t n = srcChars < 0 ? wcslen(src) + 1 : size_t(srcChars);
    std::u16string_view chars(src, n);
    std::string text;
    if (cp == CP_UTF8) {
        if (defaultChar || usedDefault) {
            SetError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        // Lone surrogates become U+FFFD, as the platform writes them.
        std::u16string clean(chars);
        for (size_t i = 0; i < clean.size(); ++i) {
            WCHAR c = clean[i];
            bool high = c >= 0xD800 && c <= 0xDBFF, low = c >= 0xDC00 && c <= 0xDFFF;
            if (high && i + 1 < clean.size() && clean[i + 1] >= 0xDC00 && clean[i + 1] <= 0xDFFF)
                ++i;
            else if (high || low)
                clean[i] = base::kReplacementChar;
        }
        text = base::Utf16ToUtf8(clean);
    } else if (IsAnsiCodePage(cp)) {
        char fallback = defaultChar ? *defaultChar : '?';
        bool used = false;
        text.reserve(n);
        for (WCHAR c : chars) {
            int b = coredll::crt::ToAnsi(c);
            if (b == 0 && c != 0) {
                used = true;
                text += fallback;
            } else {
                text += char(b);
            }
        }
        if (usedDefault) *usedDefault = used ? TRUE : FALSE;
    } else {
        SetError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return CopyConverted(text, dst, dstBytes);
}

}  // extern "C"
