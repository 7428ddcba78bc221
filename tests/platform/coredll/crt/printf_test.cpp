// The printf family: the platform's meanings of %s/%S/%c, sizes, flags, widths and precisions,
// and what each function does when the text does not fit.
#include "crt_test_util.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <vector>

namespace {

// Formats through _vsnwprintf into a buffer sized by _vscwprintf, so both are exercised.
std::u16string Fmt(const WCHAR* format, ...)
{
    va_list args, copy;
    va_start(args, format);
    va_copy(copy, args);
    int n = _vscwprintf(format, args);
    va_end(args);
    std::u16string out(size_t(n < 0 ? 0 : n) + 1, u'#');
    int written = _vsnwprintf(out.data(), out.size(), format, copy);
    va_end(copy);
    EXPECT_EQ(written, n) << U8(format);
    out.resize(size_t(n < 0 ? 0 : n));
    return out;
}

struct FormatCase {
    std::u16string actual;
    const char16_t* expected;
};

TEST(Printf, ConversionsFollowThePlatform)
{
    int unchanged = 77;
    const FormatCase cases[] = {
        // Text: %s and %c are WCHAR in the wide functions; %S, %hs, %hc are narrow.
        {Fmt(u"[%s]", u"abc"), u"[abc]"},
        {Fmt(u"[%ls|%ws]", u"x", u"y"), u"[x|y]"},
        {Fmt(u"[%S|%hs]", "narrow", "too"), u"[narrow|too]"},
        {Fmt(u"%S", "\x80\xE9"), u"\u20AC\u00E9"},  // narrow text is Windows-1252
        {Fmt(u"%c%c", u'\u00E9', u'\u0416'), u"\u00E9\u0416"},
        {Fmt(u"%C%hc%lc", 'n', 'h', u'\u0416'), u"nh\u0416"},
        {Fmt(u"%s", static_cast<const WCHAR*>(nullptr)), u"(null)"},
        // Widths and precisions, given and taken from the arguments.
        {Fmt(u"[%5s][%-5s]", u"ab", u"ab"), u"[   ab][ab   ]"},
        {Fmt(u"[%.2s][%.*s]", u"abcdef", 3, u"abcdef"), u"[ab][abc]"},
        {Fmt(u"[%*d][%*d]", 4, 7, -4, 7), u"[   7][7   ]"},
        {Fmt(u"[%3c][%-3c]", u'x', u'y'), u"[  x][y  ]"},
        // Integers and flags.
        {Fmt(u"%d %i %+d % d", -5, 3, 5, 5), u"-5 3 +5  5"},
        {Fmt(u"%05d|%-5d|%.3d|%8.3d", -42, 42, 7, -7), u"-0042|42   |007|    -007"},
        {Fmt(u"%x %X %#x %#X %#x", 255, 255, 255, 255, 0), u"ff FF 0xff 0XFF 0"},
        {Fmt(u"%o %#o %#o", 8, 8, 0), u"10 010 0"},
        {Fmt(u"%u", unsigned(-1)), u"4294967295"},
        {Fmt(u"[%.0d]", 0), u"[]"},
        {Fmt(u"%hd %hu %hhd", 0x12345, 0x1FFFF, 0x181), u"9029 65535 -127"},
        // 'l' is 32 bits as on the platform; ll and I64 are 64; I is pointer-sized.
        {Fmt(u"%ld %lu %lx", LONG(-2), DWORD(0xFFFFFFFF), DWORD(0xDEADBEEF)),
         u"-2 4294967295 deadbeef"},
        {Fmt(u"%I64d %lld", LONGLONG(-1234567890123), LLONG_MIN),
         u"-1234567890123 -9223372036854775808"},
        {Fmt(u"%I64x %llu", ULONGLONG(0x123456789ABCDEF), ULLONG_MAX),
         u"123456789abcdef 18446744073709551615"},
        {Fmt(u"%Iu %zu", SIZE_T(1) << 40, size_t(5)), u"1099511627776 5"},
        {Fmt(u"%p", reinterpret_cast<void*>(0x1234)), u"0000000000001234"},
        // Floating point, percent signs, unknown conversions and %n (refused).
        {Fmt(u"%.2f %g %e", 3.14159, 0.5, 1500.0), u"3.14 0.5 1.500000e+03"},
        {Fmt(u"%08.3f|%-8.1f|", -3.5, 2.26), u"-003.500|2.3     |"},
        {Fmt(u"100%% %y"), u"100% y"},
        {Fmt(u"a%nb", &unchanged), u"ab"},
    };
    for (const FormatCase& c : cases) EXPECT_EQ(U8(c.actual), U8(c.expected));
    EXPECT_EQ(unchanged, 77);
}

TEST(Printf, SnwprintfReportsTruncationThePlatformWay)
{
    struct Case { size_t count; int result; const char16_t* contents; };
    // The buffer starts as "XXXXXXXX"; "abc" is formatted into count characters.
    const Case cases[] = {
        {8, 3, u"abc\0XXXX"},  // fits: terminated
        {3, 3, u"abcXXXXX"},   // exactly count characters: not terminated
        {2, -1, u"abXXXXXX"},  // too long: count characters, no terminator, -1
        {0, -1, u"XXXXXXXX"},
    };
    for (const Case& c : cases) {
        WCHAR buffer[8];
        wmemset(buffer, u'X', 8);
        EXPECT_EQ(_snwprintf(buffer, c.count, u"%s", u"abc"), c.result) << c.count;
        EXPECT_EQ(U8(std::u16string(buffer, 8)), U8(std::u16string(c.contents, 8))) << c.count;
    }
    EXPECT_EQ(_snwprintf(nullptr, 0, u"%d", 12345), 5);  // a length query
}

TEST(Printf, WsprintfStopsAt1024CharactersWithTheTerminator)
{
    struct Case { size_t inputLength; int stored; };
    const Case cases[] = {{10, 10}, {1022, 1022}, {1023, 1023}, {1024, 1023}, {5000, 1023}};
    for (const Case& c : cases) {
        std::u16string input(c.inputLength, u'a');
        std::vector<WCHAR> buffer(6000, u'X');
        EXPECT_EQ(wsprintfW(buffer.data(), u"%s", input.c_str()), c.stored);
        EXPECT_EQ(buffer[size_t(c.stored)], 0) << c.inputLength;
        EXPECT_EQ(buffer[size_t(c.stored) + 1], u'X') << c.inputLength;
        EXPECT_EQ(buffer[size_t(c.stored) - 1], u'a') << c.inputLength;
    }
}

TEST(Printf, SwprintfIsTheOldUnboundedForm)
{
    WCHAR buffer[64];
    wmemset(buffer, u'X', 64);
    EXPECT_EQ(swprintf(buffer, u"%s=%d", u"CP", 12), 5);
    EXPECT_EQ(U8(buffer), "CP=12");
    // A width far beyond the buffer is counted, never written past the capacity.
    EXPECT_EQ(_snwprintf(buffer, 4, u"%100000d", 1), -1);
    EXPECT_EQ(_scwprintf(u"%100000d", 1), 100000);
}

}  // namespace
