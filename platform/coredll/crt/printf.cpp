// The printf family for UTF-16 text, with the platform's meanings of the conversions:
// %s and %c take WCHAR text in these wide functions, %S/%hs/%hc narrow text in the device's ANSI
// code page, %ls/%ws/%lc/%wc WCHAR; 'l' is 32 bits, 'll' and I64 64 bits, I pointer-sized.
#include "crt_internal.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

PPC_CRT_ANCHOR(__ppc_crt_printf);

namespace {

// Collects output into a caller's buffer of a fixed capacity while counting the full length,
// so that truncation can be reported and widths never run past the buffer.
class Sink {
public:
    Sink(WCHAR* buffer, size_t capacity) : m_buffer(buffer), m_capacity(buffer ? capacity : 0) {}

    void Put(WCHAR c)
    {
        if (m_length < m_capacity) m_buffer[m_length] = c;
        ++m_length;
    }
    void Fill(WCHAR c, size_t count)
    {
        for (size_t i = 0; i < count && m_length + i < m_capacity; ++i) m_buffer[m_length + i] = c;
        m_length += count;
    }
    size_t Length() const { return m_length; }

private:
    WCHAR* m_buffer;
    size_t m_capacity;
    size_t m_length = 0;
};

// va_list cannot be passed by reference portably; a wrapper can.
struct Args {
    va_list list;
};

enum class Size { Default, Char, Short, Long32, Long64, Pointer, LongDouble, Wide };

struct Spec {
    bool left = false, plus = false, space = false, zero = false, alternate = false;
    size_t width = 0;
    int precision = -1;  // -1: not given
    Size size = Size::Default;
};

constexpr size_t kMaxWidth = 1u << 20;  // a sane bound on widths and precisions

void Pad(Sink& out, const Spec& spec, size_t length, bool before)
{
    if (spec.width > length && spec.left != before) out.Fill(u' ', spec.width - length);
}

// Text of a known length, cut to the precision and padded to the width.
template <class Char, class Map>
void PutText(Sink& out, const Spec& spec, const Char* text, Map map)
{
    size_t limit = spec.precision >= 0 ? size_t(spec.precision) : SIZE_MAX;
    size_t n = 0;
    while (n < limit && text[n]) ++n;
    Pad(out, spec, n, true);
    for (size_t i = 0; i < n; ++i) out.Put(map(text[i]));
    Pad(out, spec, n, false);
}

void PutWide(Sink& out, const Spec& spec, const WCHAR* text)
{
    PutText(out, spec, text ? text : u"(null)", [](WCHAR c) { return c; });
}

void PutNarrow(Sink& out, const Spec& spec, const char* text)
{
    PutText(out, spec, text ? text : "(null)",
            [](char c) { return coredll::crt::FromAnsi(static_cast<unsigned char>(c)); });
}

void PutInteger(Sink& out, Spec spec, uint64_t magnitude, bool negative, bool isSigned,
                unsigned base, bool upper)
{
    WCHAR digits[24];
    size_t n = 0;
    const char* alphabet = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    if (!(magnitude == 0 && spec.precision == 0)) {
        do {
            digits[n++] = WCHAR(alphabet[magnitude % base]);
            magnitude /= base;
        } while (magnitude);
    }
    bool zeroValue = n == 0 || (n == 1 && digits[0] == u'0');

    WCHAR prefix[2];
    size_t prefixLength = 0;
    if (isSigned) {
        if (negative) prefix[prefixLength++] = u'-';
        else if (spec.plus) prefix[prefixLength++] = u'+';
        else if (spec.space) prefix[prefixLength++] = u' ';
    }
    if (spec.alternate && base == 16 && !zeroValue) {
        prefix[prefixLength++] = u'0';
        prefix[prefixLength++] = upper ? u'X' : u'x';
    }
    size_t precision = spec.precision >= 0 ? size_t(spec.precision) : 1;
    if (spec.precision < 0 && n == 0) precision = 0;
    size_t zeros = precision > n ? precision - n : 0;
    if (spec.alternate && base == 8 && zeros == 0 && (n == 0 || digits[n - 1] != u'0')) zeros = 1;
    // The 0 flag pads with zeros after the sign, unless a precision or '-' is given.
    if (spec.zero && !spec.left && spec.precision < 0) {
        size_t body = prefixLength + zeros + n;
        if (spec.width > body) zeros += spec.width - body;
    }
    size_t length = prefixLength + zeros + n;
    Pad(out, spec, length, true);
    for (size_t i = 0; i < prefixLength; ++i) out.Put(prefix[i]);
    out.Fill(u'0', zeros);
    while (n) out.Put(digits[--n]);
    Pad(out, spec, length, false);
}

int64_t FetchSigned(Args& args, Size size)
{
    switch (size) {
    case Size::Char: return static_cast<signed char>(va_arg(args.list, int));
    case Size::Short: return static_cast<short>(va_arg(args.list, int));
    case Size::Long64:
    case Size::Pointer: return va_arg(args.list, long long);
    default: return va_arg(args.list, int);
    }
}

uint64_t FetchUnsigned(Args& args, Size size)
{
    switch (size) {
    case Size::Char: return static_cast<unsigned char>(va_arg(args.list, unsigned));
    case Size::Short: return static_cast<unsigned short>(va_arg(args.list, unsigned));
    case Size::Long64:
    case Size::Pointer: return va_arg(args.list, unsigned long long);
    default: return va_arg(args.list, unsigned);
    }
}

void PutFloat(Sink& out, const Spec& spec, WCHAR conversion, Args& args)
{
    char format[32];
    char* f = format;
    *f++ = '%';
    if (spec.left) *f++ = '-';
    if (spec.plus) *f++ = '+';
    if (spec.space) *f++ = ' ';
    if (spec.zero) *f++ = '0';
    if (spec.alternate) *f++ = '#';
    *f++ = '*';
    *f++ = '.';
    *f++ = '*';
    bool isLong = spec.size == Size::LongDouble;
    if (isLong) *f++ = 'L';
    *f++ = char(conversion);
    *f = 0;
    int width = int(spec.width), precision = spec.precision;
    std::string text;
    int n;
    if (isLong) {
        long double v = va_arg(args.list, long double);
        n = snprintf(nullptr, 0, format, width, precision, v);
        if (n > 0) {
            text.resize(size_t(n) + 1);
            snprintf(text.data(), text.size(), format, width, precision, v);
        }
    } else {
        double v = va_arg(args.list, double);
        n = snprintf(nullptr, 0, format, width, precision, v);
        if (n > 0) {
            text.resize(size_t(n) + 1);
            snprintf(text.data(), text.size(), format, width, precision, v);
        }
    }
    for (int i = 0; i < n; ++i) out.Put(WCHAR(static_cast<unsigned char>(text[size_t(i)])));
}

size_t ParseNumber(const WCHAR*& p)
{
    size_t v = 0;
    while (*p >= u'0' && *p <= u'9') {
        v = v * 10 + size_t(*p++ - u'0');
        if (v > kMaxWidth) v = kMaxWidth;
    }
    return v;
}

// Formats into out; returns nothing, the sink knows the length.
void Format(Sink& out, const WCHAR* format, Args& args)
{
    const WCHAR* p = format;
    while (*p) {
        if (*p != u'%') {
            out.Put(*p++);
            continue;
        }
        ++p;
        Spec spec;
        for (;; ++p) {
            if (*p == u'-') spec.left = true;
            else if (*p == u'+') spec.plus = true;
            else if (*p == u' ') spec.space = true;
            else if (*p == u'0') spec.zero = true;
            else if (*p == u'#') spec.alternate = true;
            else break;
        }
        if (*p == u'*') {
            ++p;
            int w = va_arg(args.list, int);
            if (w < 0) {
                spec.left = true;
                w = w == INT32_MIN ? INT32_MAX : -w;
            }
            spec.width = size_t(w) > kMaxWidth ? kMaxWidth : size_t(w);
        } else {
            spec.width = ParseNumber(p);
        }
        if (*p == u'.') {
            ++p;
            if (*p == u'*') {
                ++p;
                int v = va_arg(args.list, int);
                spec.precision = v < 0 ? -1 : (size_t(v) > kMaxWidth ? int(kMaxWidth) : v);
            } else {
                spec.precision = int(ParseNumber(p));
            }
        }
        // Size prefixes.
        if (p[0] == u'h' && p[1] == u'h') spec.size = Size::Char, p += 2;
        else if (p[0] == u'h') spec.size = Size::Short, ++p;
        else if (p[0] == u'l' && p[1] == u'l') spec.size = Size::Long64, p += 2;
        else if (p[0] == u'l') spec.size = Size::Long32, ++p;
        else if (p[0] == u'w') spec.size = Size::Wide, ++p;
        else if (p[0] == u'L') spec.size = Size::LongDouble, ++p;
        else if (p[0] == u'I' && p[1] == u'6' && p[2] == u'4') spec.size = Size::Long64, p += 3;
        else if (p[0] == u'I' && p[1] == u'3' && p[2] == u'2') spec.size = Size::Long32, p += 3;
        else if (p[0] == u'I' || p[0] == u'z' || p[0] == u't' || p[0] == u'j')
            spec.size = Size::Pointer, ++p;
        else if (p[0] == u'q') spec.size = Size::Long64, ++p;

        WCHAR conversion = *p;
        if (!conversion) break;
        ++p;
        bool narrowShape = spec.size == Size::Short;
        bool wideShape = spec.size == Size::Long32 || spec.size == Size::Wide;
        switch (conversion) {
        case u'd':
        case u'i': {
            Size size = spec.size == Size::LongDouble ? Size::Long64 : spec.size;
            int64_t v = FetchSigned(args, size);
            uint64_t magnitude = v < 0 ? 0 - uint64_t(v) : uint64_t(v);
            PutInteger(out, spec, magnitude, v < 0, true, 10, false);
            break;
        }
        case u'u':
        case u'x':
        case u'X':
        case u'o': {
            Size size = spec.size == Size::LongDouble ? Size::Long64 : spec.size;
            uint64_t v = FetchUnsigned(args, size);
            unsigned base = conversion == u'o' ? 8 : conversion == u'u' ? 10 : 16;
            PutInteger(out, spec, v, false, false, base, conversion == u'X');
            break;
        }
        case u'p': {
            // The platform prints a pointer as all its hex digits, in capitals.
            Spec pointer;
            pointer.precision = int(2 * sizeof(void*));
            pointer.width = spec.width;
            pointer.left = spec.left;
            auto v = reinterpret_cast<uintptr_t>(va_arg(args.list, void*));
            PutInteger(out, pointer, v, false, false, 16, true);
            break;
        }
        case u'c':
        case u'C': {
            int v = va_arg(args.list, int);
            bool narrow = conversion == u'c' ? narrowShape : !wideShape;
            WCHAR c = narrow ? coredll::crt::FromAnsi(static_cast<unsigned char>(v)) : WCHAR(v);
            Spec one = spec;
            one.precision = -1;
            Pad(out, one, 1, true);
            out.Put(c);
            Pad(out, one, 1, false);
            break;
        }
        case u's':
        case u'S': {
            bool narrow = conversion == u's' ? narrowShape : !wideShape;
            if (narrow)
                PutNarrow(out, spec, va_arg(args.list, const char*));
            else
                PutWide(out, spec, va_arg(args.list, const WCHAR*));
            break;
        }
        case u'e':
        case u'E':
        case u'f':
        case u'F':
        case u'g':
        case u'G':
        case u'a':
        case u'A':
            PutFloat(out, spec, conversion, args);
            break;
        case u'n':
            // Writing through a format argument is refused; the pointer is skipped.
            (void)va_arg(args.list, void*);
            break;
        default:
            // %% and unknown conversions print the character itself.
            out.Put(conversion);
            break;
        }
    }
}

size_t FormatInto(WCHAR* buffer, size_t capacity, const WCHAR* format, va_list list)
{
    Sink out(buffer, capacity);
    Args args;
    va_copy(args.list, list);
    if (format) Format(out, format, args);
    va_end(args.list);
    return out.Length();
}

int Result(size_t length) { return length > size_t(INT32_MAX) ? -1 : int(length); }

constexpr size_t kWsprintfLimit = 1024;  // characters, the terminator included

}  // namespace

int vswprintf(WCHAR* buffer, const WCHAR* format, va_list args)
{
    size_t n = FormatInto(buffer, SIZE_MAX, format, args);
    if (buffer) buffer[n] = 0;
    return Result(n);
}

int swprintf(WCHAR* buffer, const WCHAR* format, ...)
{
    va_list args;
    va_start(args, format);
    int n = vswprintf(buffer, format, args);
    va_end(args);
    return n;
}

int _vsnwprintf(WCHAR* buffer, size_t count, const WCHAR* format, va_list args)
{
    size_t n = FormatInto(buffer, count, format, args);
    if (!buffer) return count == 0 ? Result(n) : -1;
    if (n < count) buffer[n] = 0;
    return n <= count ? Result(n) : -1;
}

int _snwprintf(WCHAR* buffer, size_t count, const WCHAR* format, ...)
{
    va_list args;
    va_start(args, format);
    int n = _vsnwprintf(buffer, count, format, args);
    va_end(args);
    return n;
}

int _vscwprintf(const WCHAR* format, va_list args)
{
    return Result(FormatInto(nullptr, 0, format, args));
}

int _scwprintf(const WCHAR* format, ...)
{
    va_list args;
    va_start(args, format);
    int n = _vscwprintf(format, args);
    va_end(args);
    return n;
}

extern "C" {

int WINAPI wvsprintfW(LPWSTR buffer, LPCWSTR format, va_list args)
{
    if (!buffer) return 0;
    size_t n = FormatInto(buffer, kWsprintfLimit - 1, format, args);
    if (n > kWsprintfLimit - 1) n = kWsprintfLimit - 1;
    buffer[n] = 0;
    return int(n);
}

int WINAPIV wsprintfW(LPWSTR buffer, LPCWSTR format, ...)
{
    va_list args;
    va_start(args, format);
    int n = wvsprintfW(buffer, format, args);
    va_end(args);
    return n;
}

}  // extern "C"
