// The registry value names that per-program marks are filed under.
#include "fake_platform.h"

#include "settings/AppFlags.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct NameCase {
    std::u16string keyText;
    std::u16string name;
};

const NameCase kNames[] = {
    {u"abc", u"CP27137"},
    {u"ABC", u"CP27137"},                  // letter case does not count
    {u"xbc", u"CP27137"},                  // nor does the first character
    {u"a", u"CP0"},
    {u"", u"CP0"},
    {u"Pocket PC", u"CP323076"},
    {u"\uFFFF\uFFFF", u"CP-589815"},       // large codes wrap the sum past 2^31
    {u"a\uE03D", u"CP-1000035105"},       // the longest a name gets: 13 characters
    {u"Notes\\Windows\\notes.exe", u"CP2630069"},
    {u"NOTES\\Windows\\NOTES.EXE", u"CP2630069"},
};

TEST(AppFlagsValueName, IsCpAndTheWeightedSumOfTheFoldedText)
{
    for (const NameCase& c : kNames) {
        std::u16string text = c.keyText;
        LPCWSTR name = AppFlagsValueName(text.c_str());
        EXPECT_EQ(std::u16string(name), c.name) << std::string(c.keyText.begin(), c.keyText.end());
        EXPECT_LE(std::u16string(name).size(), 13u);
        EXPECT_EQ(text, c.keyText);   // the caller's text is not folded
    }
    EXPECT_EQ(std::u16string(AppFlagsValueName(nullptr)), u"CP0");
}

}  // namespace
