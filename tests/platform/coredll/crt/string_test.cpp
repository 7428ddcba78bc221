// String functions: comparisons with and without case, searching, copying with limits, and the
// Win32 Char* helpers.
#include "crt_test_util.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

int Sign(int v) { return (v > 0) - (v < 0); }

TEST(Strings, CaseInsensitiveComparisons)
{
    // _wcsicmp folds code units; lstrcmpiW and CompareStringW collate for the user's locale.
    struct Case { const char16_t* a; const char16_t* b; int ordinal; int linguistic; };
    const Case cases[] = {
        {u"abc", u"ABC", 0, 0},
        {u"\u00C9COLE", u"\u00E9cole", 0, 0},                  // Latin-1
        {u"\u0100\u017D", u"\u0101\u017E", 0, 0},              // Latin Extended-A
        {u"\u0391\u0392\u0393", u"\u03B1\u03B2\u03B3", 0, 0},  // Greek
        {u"\u039F\u0394\u039F\u03A3", u"\u03BF\u03B4\u03BF\u03C2", 0, 0},  // final sigma
        {u"\u041F\u0420\u0418\u0412\u0415\u0422", u"\u043F\u0440\u0438\u0432\u0435\u0442", 0, 0},
        {u"apple", u"Banana", -1, -1},
        {u"abc", u"AB", 1, 1},
        {u"", u"", 0, 0},
        {u"", u"a", -1, -1},
        {u"a_", u"AA", -1, -1},   // '_' sorts before letters either way
        {u"\u00E9", u"f", 1, -1},   // by code unit e-acute is past z; by language it is an e
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Sign(_wcsicmp(c.a, c.b)), c.ordinal) << U8(c.a) << " vs " << U8(c.b);
        EXPECT_EQ(Sign(lstrcmpiW(c.a, c.b)), c.linguistic) << U8(c.a) << " vs " << U8(c.b);
        EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, c.a, -1, c.b, -1),
                  CSTR_EQUAL + c.linguistic);
    }
    EXPECT_GT(_wcsicmp(u"Stra\u00DFe", u"STRASSE"), 0);  // no one-to-one folding joins sharp s and SS
    EXPECT_EQ(_wcsnicmp(u"HelloX", u"hELLOy", 5), 0);
    EXPECT_NE(_wcsnicmp(u"HelloX", u"hELLOy", 6), 0);
    EXPECT_EQ(lstrcmpiW(nullptr, u""), 0);  // NULL is the empty string
}

TEST(Strings, CaseSensitiveComparisons)
{
    EXPECT_EQ(wcscmp(u"abc", u"abc"), 0);
    EXPECT_LT(wcscmp(u"abc", u"abd"), 0);
    EXPECT_GT(wcscmp(u"abc", u"ab"), 0);
    EXPECT_GT(wcscmp(u"\u00E9", u"z"), 0);  // code units, not bytes of some encoding
    EXPECT_NE(wcscmp(u"abc", u"ABC"), 0);
    EXPECT_EQ(wcsncmp(u"abcX", u"abcY", 3), 0);
    EXPECT_EQ(lstrcmpW(u"DKTaskBar", u"DKTaskBar"), 0);
    EXPECT_NE(lstrcmpW(u"DKTaskBar", u"dktaskbar"), 0);
    EXPECT_EQ(CompareStringW(0, 0, u"abc", 2, u"abX", 2), CSTR_EQUAL);  // counted lengths
    EXPECT_EQ(CompareStringW(0, 0, u"abc", -1, u"abd", -1), CSTR_LESS_THAN);
}

// lstrcmpW sorts as a dictionary does, case last; wcscmp stays by code unit.
TEST(Strings, LinguisticAgainstOrdinalOrder)
{
    struct Case { const char16_t* a; const char16_t* b; int ordinal; int linguistic; };
    const Case cases[] = {
        {u"a", u"B", 1, -1},          // 'a' (0x61) is past 'B' (0x42) by code unit
        {u"a", u"A", 1, -1},          // same letter: lower case first
        {u"Zebra", u"apple", -1, 1},
        {u"co-op", u"coop", -1, -1},
        {u"\u00E9t\u00E9", u"ete", 1, 1},   // accents count, after the letters
        {u"abc", u"abc", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Sign(wcscmp(c.a, c.b)), c.ordinal) << U8(c.a) << " vs " << U8(c.b);
        EXPECT_EQ(Sign(lstrcmpW(c.a, c.b)), c.linguistic) << U8(c.a) << " vs " << U8(c.b);
        EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, 0, c.a, -1, c.b, -1),
                  CSTR_EQUAL + c.linguistic);
    }
    EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORENONSPACE, u"\u00E9t\u00E9", -1,
                             u"ete", -1), CSTR_EQUAL);
    EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORESYMBOLS, u"co-op", -1, u"coop", -1),
              CSTR_EQUAL);
    EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, 0x80000000, u"a", -1, u"b", -1), 0);  // bad flags
}

TEST(Strings, Searching)
{
    const WCHAR* text = u"\\Windows\\StartUp\\x.lnk";
    EXPECT_EQ(wcschr(text, u'S'), text + 9);
    EXPECT_EQ(wcschr(text, 'W'), text + 1);  // a char argument is accepted
    EXPECT_EQ(wcschr(text, u'\0'), text + wcslen(text));
    EXPECT_EQ(wcschr(text, u'?'), nullptr);
    EXPECT_EQ(wcsrchr(text, u'\\'), text + 16);
    EXPECT_EQ(wcsstr(text, u"StartUp"), text + 9);
    EXPECT_EQ(wcsstr(text, u"Startup"), nullptr);
    EXPECT_EQ(wcsstr(text, u""), text);
    EXPECT_EQ(wcspbrk(text, u".x"), text + 17);
    EXPECT_EQ(wcsspn(u"  \tab", u" \t"), 3u);
    EXPECT_EQ(wcscspn(u"key=value", u"="), 3u);

    WCHAR mutableText[] = u"a,b,,c";
    WCHAR* found = wcschr(mutableText, u'b');  // the non-const overload
    *found = u'B';
    EXPECT_EQ(U8(mutableText), "a,B,,c");
    std::u16string tokens;
    for (WCHAR* t = wcstok(mutableText, u","); t; t = wcstok(nullptr, u",")) {
        tokens += t;
        tokens += u'|';
    }
    EXPECT_EQ(U8(tokens), "a|B|c|");
}

TEST(Strings, CopyingWithLimits)
{
    WCHAR buffer[8];
    wmemset(buffer, u'X', 8);
    wcsncpy(buffer, u"ab", 5);  // pads with zeros up to the count
    EXPECT_EQ(U8(std::u16string(buffer, 8)), U8(std::u16string(u"ab\0\0\0XXX", 8)));
    wcscpy(buffer, u"ab");
    wcsncat(buffer, u"cdef", 2);
    EXPECT_EQ(U8(buffer), "abcd");
    wcscat(buffer, u"ef");
    EXPECT_EQ(U8(buffer), "abcdef");

    struct Case { int max; const char* result; };
    const Case cases[] = {{8, "Pocket"}, {7, "Pocket"}, {4, "Poc"}, {1, ""}};
    for (const Case& c : cases) {
        wmemset(buffer, u'X', 8);
        EXPECT_EQ(lstrcpynW(buffer, u"Pocket", c.max), buffer);
        EXPECT_EQ(U8(buffer), c.result) << c.max;
    }
    wmemset(buffer, u'X', 8);
    lstrcpynW(buffer, u"Pocket", 0);  // nothing is written
    EXPECT_EQ(buffer[0], u'X');
    EXPECT_EQ(lstrlenW(nullptr), 0);
    EXPECT_EQ(lstrlenW(u"\u00E9t\u00E9"), 3);

    WCHAR* copy = _wcsdup(u"Deft \u00C9");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(U8(_wcsupr(copy)), "DEFT \xC3\x89");
    EXPECT_EQ(U8(_wcslwr(copy)), "deft \xC3\xA9");
    EXPECT_EQ(U8(_wcsrev(copy)), "\xC3\xA9 tfed");
    free(copy);
}

TEST(Strings, CharHelpers)
{
    WCHAR text[] = u"\u0416\u0130i";
    EXPECT_EQ(CharLowerW(text), text);
    EXPECT_EQ(U8(text), U8(u"\u0436\u0130i"));  // capital dotted I keeps its identity
    // One character may be passed in place of a pointer; the result carries it back.
    LPWSTR asPointer = reinterpret_cast<LPWSTR>(ULONG_PTR(u'\u00FF'));
    auto single = reinterpret_cast<ULONG_PTR>(CharUpperW(asPointer));
    EXPECT_EQ(single, 0x178u);

    const WCHAR* s = u"a\U0001F600e\u0301z";
    const WCHAR* p = CharNextW(s);
    EXPECT_EQ(p, s + 1);
    p = CharNextW(p);  // a surrogate pair is one character
    EXPECT_EQ(p, s + 3);
    p = CharNextW(p);  // so is a letter with its combining accent
    EXPECT_EQ(p, s + 5);
    EXPECT_EQ(CharPrevW(s, p), s + 3);
    EXPECT_EQ(CharPrevW(s, s + 3), s + 1);
    const WCHAR* end = s + wcslen(s);
    EXPECT_EQ(CharNextW(end), end);

    WCHAR mapped[4] = {};
    EXPECT_EQ(LCMapStringW(0, LCMAP_UPPERCASE, u"\u00E9a", -1, mapped, 4), 3);
    EXPECT_EQ(U8(mapped), U8(u"\u00C9A"));
    EXPECT_EQ(LCMapStringW(0, LCMAP_UPPERCASE, u"abcdef", -1, mapped, 4), 0);  // too small
}

}  // namespace
