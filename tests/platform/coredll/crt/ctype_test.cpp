// Character classes with the platform's masks, and case mapping, called the ways programs call
// them: with a WCHAR, an int or a char, and a wint_t.
#include "crt_test_util.h"

#include <gtest/gtest.h>

#include <cwctype>

namespace {

TEST(Ctype, ClassesUseThePlatformMasks)
{
    struct Case { WCHAR c; int classes; };
    const int letterU = _UPPER | 0x100, letterL = _LOWER | 0x100;
    const Case cases[] = {
        {u'A', letterU | _HEX},
        {u'g', letterL},
        {u'f', letterL | _HEX},
        {u'5', _DIGIT | _HEX},
        {u' ', _SPACE | _BLANK},
        {u'\t', _SPACE | _BLANK | _CONTROL},
        {u'\n', _SPACE | _CONTROL},
        {0x7F, _CONTROL},
        {u'!', _PUNCT},
        {u'_', _PUNCT},
        {0xA0, _SPACE | _BLANK},  // no-break space
        {0xC9, letterU},          // É
        {0xDF, letterL},          // ß
        {0x178, letterU},         // Ÿ
        {0x3A3, letterU},         // Σ
        {0x436, letterL},         // ж
        {0x5D0, 0x100},           // Hebrew alef: a letter without case
        {0x4E2D, 0x100},          // CJK
        {0x20AC, _PUNCT},         // €
        {0xFF15, _DIGIT},         // fullwidth 5
        {0xD800, 0},              // a surrogate has no class
    };
    const int masks[] = {_UPPER, _LOWER, _DIGIT, _SPACE, _PUNCT, _CONTROL, _BLANK, _HEX, 0x100};
    for (const Case& c : cases) {
        for (int mask : masks)
            EXPECT_EQ(iswctype(c.c, mask) != 0, (c.classes & mask) != 0)
                << std::hex << "U+" << int(c.c) << " mask " << mask;
        EXPECT_EQ(iswalpha(c.c) != 0, (c.classes & 0x100) != 0) << std::hex << int(c.c);
        EXPECT_EQ(iswctype(c.c, _ALPHA) != 0, (c.classes & 0x100) != 0) << std::hex << int(c.c);
        EXPECT_EQ(iswalnum(c.c) != 0, (c.classes & (0x100 | _DIGIT)) != 0) << std::hex << int(c.c);
        EXPECT_EQ(iswupper(c.c) != 0, (c.classes & _UPPER) != 0) << std::hex << int(c.c);
        EXPECT_EQ(iswlower(c.c) != 0, (c.classes & _LOWER) != 0) << std::hex << int(c.c);
        EXPECT_EQ(iswdigit(c.c) != 0, (c.classes & _DIGIT) != 0) << std::hex << int(c.c);
        EXPECT_EQ(iswspace(c.c) != 0, (c.classes & _SPACE) != 0) << std::hex << int(c.c);
        EXPECT_EQ(iswpunct(c.c) != 0, (c.classes & _PUNCT) != 0) << std::hex << int(c.c);
    }
    EXPECT_EQ(_ALPHA, 0x103);
}

TEST(Ctype, CaseMapping)
{
    struct Case { WCHAR upper, lower; };
    const Case pairs[] = {
        {u'A', u'a'}, {0xC9, 0xE9}, {0x178, 0xFF}, {0x100, 0x101}, {0x17D, 0x17E},
        {0x3A3, 0x3C3}, {0x391, 0x3B1}, {0x416, 0x436}, {0x401, 0x451},
    };
    for (const Case& c : pairs) {
        EXPECT_EQ(towlower(c.upper), c.lower) << std::hex << int(c.upper);
        EXPECT_EQ(towupper(c.lower), c.upper) << std::hex << int(c.lower);
        EXPECT_EQ(towlower(c.lower), c.lower) << std::hex << int(c.lower);
    }
    const WCHAR unchanged[] = {u'1', u'_', 0x5D0, 0x4E2D, 0xDF, 0x130};
    for (WCHAR c : unchanged) {
        EXPECT_EQ(towlower(c), c) << std::hex << int(c);
        EXPECT_EQ(towupper(c), c) << std::hex << int(c);
    }
}

TEST(Ctype, CallsWithIntCharAndWintResolve)
{
    // int and char arguments go to the device's functions.
    EXPECT_EQ(towlower('A'), 'a');
    EXPECT_EQ(towlower(0xC9), 0xE9);
    EXPECT_EQ(towupper(0x3C3), 0x3A3);
    EXPECT_EQ(towlower(-1), -1);          // EOF comes back unchanged
    EXPECT_EQ(towlower(0x10041), 0x10041);  // outside UTF-16 units too
    EXPECT_NE(iswctype('A', _UPPER), 0);
    EXPECT_NE(iswctype(0x436, _LOWER), 0);
    EXPECT_EQ(iswctype(-1, _ALPHA), 0);
    EXPECT_NE(iswalpha('z'), 0);
    EXPECT_EQ(iswdigit(-1), 0);
    // A wint_t goes to the C library, which agrees on ASCII.
    wint_t w = L'Q';
    EXPECT_EQ(towlower(w), wint_t(L'q'));
    EXPECT_NE(iswctype(w, _UPPER), 0);
    EXPECT_NE(iswalpha(w), 0);
    // A WCHAR keeps its type through the mapping.
    WCHAR c = u'\u0416';
    auto lowered = towlower(c);
    static_assert(std::is_same_v<decltype(lowered), WCHAR>);
    EXPECT_EQ(lowered, u'\u0436');
}

TEST(Ctype, Win32CharacterTests)
{
    EXPECT_TRUE(IsCharAlphaW(u'\u00E9'));
    EXPECT_FALSE(IsCharAlphaW(u'5'));
    EXPECT_TRUE(IsCharAlphaNumericW(u'5'));
    EXPECT_TRUE(IsCharUpperW(u'\u0416'));
    EXPECT_TRUE(IsCharLowerW(u'\u0436'));
    EXPECT_FALSE(IsCharLowerW(u'_'));
}

}  // namespace
