#include "base/text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwctype>

using namespace base;

namespace {

struct Utf8Case {
    const char* name;
    std::string utf8;
    std::u16string utf16;
};

// Well-formed text converts both ways, byte for byte.
const Utf8Case kRoundTrip[] = {
    {"ascii", "Windows\\StartUp", u"Windows\\StartUp"},
    {"latin1", "\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9"},
    {"cyrillic", "\xD0\x9F\xD1\x80\xD0\xB8", u"\u041F\u0440\u0438"},
    {"bmp3byte", "\xE2\x82\xAC", u"\u20AC"},
    {"astral", "\xF0\x9F\x98\x80", u"\U0001F600"},
    {"embedded nul", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    {"lone high surrogate", "a\xED\xA0\x80z", std::u16string{u'a', char16_t(0xD800), u'z'}},
    {"lone low surrogate", "\xED\xBF\xBF", std::u16string{char16_t(0xDFFF)}},
    {"reversed pair", "\xED\xB0\x80\xED\xA0\x80",
     std::u16string{char16_t(0xDC00), char16_t(0xD800)}},
    {"empty", "", u""},
};

TEST(Utf, RoundTripsWellFormedTextAndLoneSurrogates)
{
    for (const auto& c : kRoundTrip) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8);
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16);
        ASSERT_TRUE(DecodeUtf8Strict(c.utf8).has_value());
        EXPECT_EQ(*DecodeUtf8Strict(c.utf8), c.utf16);
    }
}

// Each maximal invalid subpart becomes one U+FFFD; the rest of the text is kept.
const Utf8Case kInvalid[] = {
    {"stray continuation", "a\x80z", u"a\uFFFDz"},
    {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
    {"overlong 3-byte", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
    {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"truncated at end", "ab\xE2\x82", u"ab\uFFFD"},
    {"truncated before ascii", "\xE2\x82z", u"\uFFFDz"},
    {"invalid lead", "\xFF\xFE", u"\uFFFD\uFFFD"},
};

TEST(Utf, ReplacesInvalidSequencesAndStrictDecodingRefusesThem)
{
    for (const auto& c : kInvalid) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16);
        EXPECT_FALSE(DecodeUtf8Strict(c.utf8).has_value());
    }
}

struct FoldCase_ {
    char16_t upper, lower;
};

const FoldCase_ kPairs[] = {
    {u'A', u'a'}, {u'Z', u'z'}, {0xC0, 0xE0}, {0xDE, 0xFE}, {0x178, 0xFF}, {0x100, 0x101},
    {0x139, 0x13A}, {0x147, 0x148}, {0x14A, 0x14B}, {0x17D, 0x17E}, {0x386, 0x3AC},
    {0x38F, 0x3CE}, {0x391, 0x3B1}, {0x3A3, 0x3C3}, {0x3A9, 0x3C9}, {0x401, 0x451},
    {0x410, 0x430}, {0x42F, 0x44F}, {0x460, 0x461}, {0x4C0, 0x4CF}, {0x4C1, 0x4C2},
    {0x4D0, 0x4D1}, {0x52E, 0x52F},
};

TEST(Case, MapsTablePairsBothWays)
{
    for (const auto& p : kPairs) {
        SCOPED_TRACE(testing::Message() << std::hex << int(p.upper));
        EXPECT_EQ(ToLower(p.upper), p.lower);
        EXPECT_EQ(ToUpper(p.lower), p.upper);
        EXPECT_EQ(FoldCase(p.upper), FoldCase(p.lower));
        EXPECT_TRUE(IsUpper(p.upper));
        EXPECT_TRUE(IsLower(p.lower));
    }
    // Characters without a partner, and the ones deliberately left alone.
    for (char16_t c : {u'1', u'_', char16_t(0xD7), char16_t(0xF7), char16_t(0xDF), char16_t(0x130),
                       char16_t(0x131), char16_t(0x17F), char16_t(0x20AC)}) {
        EXPECT_EQ(ToLower(c), c);
    }
    EXPECT_NE(FoldCase(0x130), FoldCase(u'i'));
    EXPECT_NE(FoldCase(0x131), FoldCase(u'I'));
    EXPECT_EQ(FoldCase(0x3C2), FoldCase(0x3A3));  // final sigma
    EXPECT_EQ(FoldCase(0xB5), FoldCase(0x39C));   // micro sign
}

// The mappings are inverse to each other everywhere: lowering an uppercase letter and raising
// the result gives the letter back, and folding is idempotent.
TEST(Case, MappingsAreConsistentOverTheWholeBmp)
{
    for (char32_t i = 0; i <= 0xFFFF; ++i) {
        char16_t c = static_cast<char16_t>(i);
        if (ToLower(c) != c) {
            ASSERT_EQ(ToUpper(ToLower(c)), c) << std::hex << int(c);
        }
        if (ToUpper(c) != c && c != 0x3C2 && c != 0xB5) {
            ASSERT_EQ(ToLower(ToUpper(c)), c) << std::hex << int(c);
        }
        ASSERT_EQ(FoldCase(FoldCase(c)), FoldCase(c)) << std::hex << int(c);
    }
}

// Cross-check the hand-written ranges against the C library's Unicode tables (only as a test
// oracle; the code itself never consults the locale).
TEST(Case, AgreesWithTheCLibraryOnTheCoveredScripts)
{
    if (!std::setlocale(LC_CTYPE, "C.UTF-8"))
        GTEST_SKIP() << "no C.UTF-8 locale";
    auto covered = [](char32_t c) {
        return c < 0x180 || (c >= 0x386 && c <= 0x3CE) || (c >= 0x400 && c <= 0x52F);
    };
    int mismatches = 0;
    for (char32_t i = 0; i < 0x530; ++i) {
        if (!covered(i) || i == 0x130 || i == 0x131 || i == 0x17F || i == 0xB5)
            continue;
        char16_t c = static_cast<char16_t>(i);
        if (char32_t(std::towlower(i)) != ToLower(c) || char32_t(std::towupper(i)) != ToUpper(c)) {
            ADD_FAILURE() << std::hex << "U+" << int(i) << " libc " << std::towlower(i) << "/"
                          << std::towupper(i) << " ours " << int(ToLower(c)) << "/"
                          << int(ToUpper(c));
            if (++mismatches > 10)
                break;
        }
    }
    std::setlocale(LC_CTYPE, "C");
}

TEST(Case, ComparesWithoutCase)
{
    EXPECT_TRUE(EqualsNoCase(u"\\WINDOWS\\StartUp", u"\\windows\\startup"));
    EXPECT_TRUE(EqualsNoCase(u"\u041F\u0420\u0418", u"\u043F\u0440\u0438"));
    EXPECT_FALSE(EqualsNoCase(u"abc", u"abd"));
    EXPECT_FALSE(EqualsNoCase(u"abc", u"ab"));
    EXPECT_EQ(CompareNoCase(u"Apple", u"apple"), 0);
    EXPECT_LT(CompareNoCase(u"apple", u"BANANA"), 0);
    EXPECT_GT(CompareNoCase(u"b", u"A"), 0);
    EXPECT_LT(CompareNoCase(u"ab", u"ABC"), 0);
    // Ordering is ordinal on the lowercase fold, so '_' sorts before every letter.
    EXPECT_LT(CompareNoCase(u"A_", u"ab"), 0);
    EXPECT_EQ(FoldedKey(u"HKEY_Local_MACHINE"), u"hkey_local_machine");
    EXPECT_EQ(ToUpper(std::u16string_view(u"straße")), u"STRAßE");
}

}  // namespace
