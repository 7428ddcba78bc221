// Number and code page conversions: bases, end pointers, saturation at the platform's 32-bit
// long, and the ANSI and UTF-8 code pages.
#include "crt_test_util.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace {

// Feeds fixed inputs to the wide-character number parsers, the integer formatters and the two code
// page converters, and checks the values, end pointers, errno and returned counts. Most of the
// number tests loop over a table of cases and add direct calls for the 64-bit forms or odd inputs.
// Each test owns its buffers, so errno is the state that can pass from one call to the next, and
// the loops that check it clear it first. U8 turns UTF-16 results into UTF-8 for comparison and
// for failure messages.
TEST(Convert, WcstolBasesEndPointersAndRange)
{
    // endOffset counts UTF-16 units from the start of the text, skipped blanks and sign included:
    // " \t-42xyz" stops after 2 blanks, the sign and 2 digits, so 5.
    struct Case { const char16_t* text; int base; LONG value; int endOffset; int error; };
    const Case cases[] = {
        {u"123", 10, 123, 3, 0},
        {u" \t-42xyz", 10, -42, 5, 0},
        {u"+7", 10, 7, 2, 0},
        {u"0x1F", 16, 31, 4, 0},
        {u"0x1F", 0, 31, 4, 0},
        {u"017", 0, 15, 3, 0},
        {u"0x", 16, 0, 1, 0},    // the '0' is the number; "x" is left
        {u"0xg", 0, 0, 1, 0},
        {u"101", 2, 5, 3, 0},
        {u"zZ", 36, 36 * 35 + 35, 2, 0},
        {u"abc", 10, 0, 0, 0},   // no digits: the end is the start
        {u"  -", 10, 0, 0, 0},
        {u"", 10, 0, 0, 0},
        {u"2147483647", 10, INT32_MAX, 10, 0},
        {u"2147483648", 10, INT32_MAX, 10, ERANGE},
        {u"-2147483648", 10, INT32_MIN, 11, 0},
        {u"-2147483649", 10, INT32_MIN, 11, ERANGE},
        {u"99999999999999999999999", 10, INT32_MAX, 23, ERANGE},
        {u"12", 1, 0, 0, EINVAL},
        {u"12", 37, 0, 0, EINVAL},
    };
    for (const Case& c : cases) {
        WCHAR* end = nullptr;
        // A successful conversion leaves errno alone, so without this reset the ERANGE from
        // "2147483648" would still be set when "-2147483648" expects 0.
        errno = 0;
        EXPECT_EQ(wcstol(c.text, &end, c.base), c.value) << U8(c.text) << " base " << c.base;
        EXPECT_EQ(end - c.text, c.endOffset) << U8(c.text) << " base " << c.base;
        EXPECT_EQ(errno, c.error) << U8(c.text) << " base " << c.base;
    }
}

TEST(Convert, UnsignedAndSixtyFourBitForms)
{
    struct Case { const char16_t* text; ULONG value; int error; };
    const Case cases[] = {
        {u"4294967295", 0xFFFFFFFFu, 0},
        {u"4294967296", 0xFFFFFFFFu, ERANGE},
        {u"-1", 0xFFFFFFFFu, 0},  // negated in the unsigned type
        {u"0xdeadBEEF", 0xDEADBEEFu, 0},
    };
    for (const Case& c : cases) {
        errno = 0;
        // Base 0 lets the prefix choose: "0xdeadBEEF" is read as hexadecimal and the other rows as
        // decimal.
        EXPECT_EQ(wcstoul(c.text, nullptr, 0), c.value) << U8(c.text);
        EXPECT_EQ(errno, c.error) << U8(c.text);
    }
    EXPECT_EQ(_wcstoi64(u"-9223372036854775808", nullptr, 10), LLONG_MIN);
    // One past LLONG_MAX saturates, while LLONG_MIN above is still in range.
    EXPECT_EQ(_wcstoi64(u"9223372036854775808", nullptr, 10), LLONG_MAX);
    EXPECT_EQ(_wcstoui64(u"18446744073709551615", nullptr, 10), ULLONG_MAX);
}

TEST(Convert, WtoiTakesTheLeadingNumber)
{
    struct Case { const char16_t* text; int value; };
    const Case cases[] = {
        {u"12ab", 12}, {u"abc", 0}, {u"-5", -5}, {u"  7", 7}, {u"+0", 0},
        {u"99999999999", INT_MAX}, {u"-99999999999", INT_MIN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(_wtoi(c.text), c.value) << U8(c.text);
        // One expected value serves both functions because LONG is as wide as int here.
        EXPECT_EQ(_wtol(c.text), c.value) << U8(c.text);
    }
    EXPECT_EQ(_wtoi(nullptr), 0);
    // The magnitude needs 41 bits, so a path through a 32-bit type could not return it.
    EXPECT_EQ(_wtoi64(u"-1234567890123"), -1234567890123LL);
}

TEST(Convert, IntegersToText)
{
    // The longest result is 64 binary digits plus the terminator, 65 units.
    WCHAR buffer[72];
    struct Case { int value; int radix; const char* text; };
    // Only radix 10 writes a minus sign; in radix 16, -1 shows its two's complement bits. INT_MIN
    // is listed because its magnitude does not fit in an int.
    const Case cases[] = {
        {255, 16, "ff"}, {-5, 10, "-5"}, {-1, 16, "ffffffff"}, {5, 2, "101"}, {0, 10, "0"},
        {INT_MIN, 10, "-2147483648"}, {35, 36, "z"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(_itow(c.value, buffer, c.radix), buffer);
        EXPECT_EQ(U8(buffer), c.text) << c.value << " radix " << c.radix;
        EXPECT_EQ(U8(_ltow(c.value, buffer, c.radix)), c.text);
    }
    EXPECT_EQ(U8(_ultow(0xFFFFFFFFu, buffer, 10)), "4294967295");
    EXPECT_EQ(U8(_i64tow(-1, buffer, 16)), "ffffffffffffffff");
    EXPECT_EQ(U8(_i64tow(LLONG_MIN, buffer, 10)), "-9223372036854775808");
    EXPECT_EQ(U8(_ui64tow(ULLONG_MAX, buffer, 2)), std::string(64, '1'));
    // The buffer still holds 64 ones from the call before, so stale text would show.
    EXPECT_EQ(U8(_itow(10, buffer, 1)), "");  // a bad radix gives an empty string
}

TEST(Convert, FloatingPointIgnoresTheHostLocale)
{
    WCHAR* end = nullptr;
    EXPECT_DOUBLE_EQ(wcstod(u"  3.5e2x", &end), 350.0);
    EXPECT_EQ(*end, u'x');
    EXPECT_DOUBLE_EQ(_wtof(u"-0.25"), -0.25);
    const WCHAR* none = u"\u00E9";
    // With no number to read, the result is 0.0 and the end pointer goes back to the start, which
    // tells this apart from a real zero.
    EXPECT_EQ(wcstod(none, &end), 0.0);
    EXPECT_EQ(end, none);
}

TEST(Convert, CodePages)
{
    WCHAR wide[16];
    // UTF-8, with -1 counting the terminator.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xC3\xA9\xE2\x82\xAC", -1, wide, 16), 3);
    EXPECT_EQ(U8(wide), "\xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", 3, nullptr, 0), 3);  // a length query
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abcdef", 6, wide, 3), 0);   // too small
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\xFF", 2, wide, 16), 0);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "a\xFF", 2, wide, 16), 2);  // replaced
    EXPECT_EQ(wide[1], 0xFFFD);
    // The ANSI code page is Windows-1252.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "\x80\xE9", 2, wide, 16), 2);
    // An explicit length of 2 adds no terminator, so the units are checked one by one, not as a
    // string.
    EXPECT_EQ(wide[0], 0x20AC);
    EXPECT_EQ(wide[1], 0xE9);

    char narrow[16] = {};
    BOOL usedDefault = FALSE;
    // The count of 4 is the euro sign, u-umlaut, the '?' standing in for a character the code page
    // lacks, and the terminator.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"\u20AC\u00FC\u4E2D", -1, narrow, 16, nullptr,
                                  &usedDefault), 4);
    EXPECT_STREQ(narrow, "\x80\xFC?");
    EXPECT_TRUE(usedDefault);
    // Two bytes for e-acute, four for the surrogate pair and one for the terminator make 7.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u00E9\U0001F600", -1, narrow, 16, nullptr,
                                  nullptr), 7);
    EXPECT_STREQ(narrow, "\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\xD800", 1, narrow, 16, nullptr, nullptr), 3);
    EXPECT_EQ(std::string(narrow, 3), "\xEF\xBF\xBD");  // a lone surrogate
    EXPECT_EQ(WideCharToMultiByte(12345, 0, u"a", 1, narrow, 16, nullptr, nullptr), 0);
}

}  // namespace
