// CE's text shortcut format: what the shell writes and what it reads back from files made by
// other tools.
#include "shell/shortcut_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using coredll::FormatShortcut;
using coredll::ParseShortcut;
using coredll::SplitCommand;

// Checks the shortcut text in both directions and the splitting of the command it holds.
// FormatShortcut puts a character count and '#' before a command, ParseShortcut turns file bytes
// back into a command with an optional icon, and SplitCommand parts a command into image and
// arguments. The parser takes raw bytes, so this helper passes each char through unchanged, which
// lets a case hold UTF-8, Latin-1 or damaged text, while Utf16Bytes makes the wide form. A refused
// file gives an empty result, which the tests check before looking inside.
std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

std::vector<uint8_t> Utf16Bytes(std::u16string_view text)
{
    // FF FE is the little-endian byte order mark, so the low byte of each unit follows first:
    // U+00E9 becomes E9 00.
    std::vector<uint8_t> out = {0xFF, 0xFE};
    for (char16_t c : text) {
        out.push_back(uint8_t(c & 0xFF));
        out.push_back(uint8_t(c >> 8));
    }
    return out;
}

// In the accented case the 22 characters take 24 bytes, as each of the two é needs two bytes in
// UTF-8.
TEST(ShortcutText, FormatCountsTheCharactersAfterTheHash)
{
    EXPECT_EQ(FormatShortcut(u"\"\\Windows\\notes.exe\""), "20#\"\\Windows\\notes.exe\"");
    EXPECT_EQ(FormatShortcut(u"\\Windows\\iexplore.exe -home"), "27#\\Windows\\iexplore.exe -home");
    // Non-ASCII text is counted in characters and stored as UTF-8.
    EXPECT_EQ(FormatShortcut(u"\\Mes Documents\\\u00e9t\u00e9.exe"),
              "22#\\Mes Documents\\\xc3\xa9t\xc3\xa9.exe");
}

struct ParseCase {
    const char* what;
    std::string file;
    std::u16string command, iconModule;
    // Negative for a resource id, as in -1001, and otherwise an index, as in 2. It is 0 when the
    // file gives no icon or no number.
    int iconId;
};

TEST(ShortcutText, ParsesTheFormsFoundOnDevices)
{
    // The first '?' outside quotes ends the command and starts the icon. An icon number that
    // cannot be read drops the module as well, yet the command survives. In the Latin-1 case, E9
    // followed by '.' is not valid UTF-8, so the byte stands for the character of the same value.
    const ParseCase cases[] = {
        {"plain", "18#\\Windows\\notes.exe", u"\\Windows\\notes.exe", u"", 0},
        {"quoted", "42#\"\\Program Files\\Total Commander\\cecmd.exe\"",
         u"\"\\Program Files\\Total Commander\\cecmd.exe\"", u"", 0},
        {"arguments", "27#\\Windows\\iexplore.exe -home", u"\\Windows\\iexplore.exe -home", u"", 0},
        {"wrong count is ignored", "5#\\Windows\\notes.exe", u"\\Windows\\notes.exe", u"", 0},
        {"no count", "#\\Windows\\notes.exe", u"\\Windows\\notes.exe", u"", 0},
        {"line end", "18#\\Windows\\notes.exe\r\n", u"\\Windows\\notes.exe", u"", 0},
        {"comment first", ";Notes\r\n18#\\Windows\\notes.exe", u"\\Windows\\notes.exe", u"", 0},
        {"icon by id", "40#\"\\Windows\\poutlook.exe\" contacts?\\Windows\\poutlook.exe,-1001",
         u"\"\\Windows\\poutlook.exe\" contacts", u"\\Windows\\poutlook.exe", -1001},
        {"icon by index", "22#\\Windows\\x.exe?icons.dll,2", u"\\Windows\\x.exe", u"icons.dll", 2},
        {"icon module only", "22#\\Windows\\x.exe?icons.dll", u"\\Windows\\x.exe", u"icons.dll", 0},
        {"quoted question mark is an argument", "30#\\Windows\\x.exe \"what?\"",
         u"\\Windows\\x.exe \"what?\"", u"", 0},
        {"bad icon number ignored", "22#\\Windows\\x.exe?icons.dll,-x", u"\\Windows\\x.exe", u"",
         0},
        {"Latin-1 bytes", "13#\\Windows\\\xe9.exe", u"\\Windows\\\u00e9.exe", u"", 0},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto parsed = ParseShortcut(Bytes(c.file));
        // A refused case ends the whole test here, since the lines below dereference the result.
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->command, c.command);
        EXPECT_EQ(parsed->iconModule, c.iconModule);
        EXPECT_EQ(parsed->iconId, c.iconId);
    }
}

TEST(ShortcutText, ReadsUtf16FilesAndRoundTripsWhatItWrites)
{
    auto parsed = ParseShortcut(Utf16Bytes(u"20#\"\\Windows\\notes.exe\"\r\n"));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->command, u"\"\\Windows\\notes.exe\"");

    // The é checks that the writer's UTF-8 is read as UTF-8; taken as Latin-1 it would come back
    // as two characters.
    std::u16string target = u"\"\\Program Files\\\u00e9 x\\y.exe\" -a b";
    auto back = ParseShortcut(Bytes(FormatShortcut(target)));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->command, target);
}

TEST(ShortcutText, RefusesFilesThatAreNotShortcuts)
{
    // A wrong or absent count is accepted elsewhere, but the '#' itself is required, with nothing
    // except digits before it. The eleven-digit count is also more than 32 bits can hold.
    const char* const bad[] = {
        "",                          // empty
        "\\Windows\\notes.exe",      // no count
        "12 #\\Windows\\notes.exe",  // not digits
        "18#",                       // no command
        "18#   \r\n",                // blank command
        ";only a comment\r\n",
        "12345678901#\\Windows\\x.exe",   // a count no shortcut holds
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ParseShortcut(Bytes(text)));
    }
    // The six characters before the run of a's take the file past the limit, so its size is what
    // gets it refused; a count that does not match is no reason.
    std::string huge = "9999#\\" + std::string(coredll::kMaxShortcutFileBytes, 'a');
    EXPECT_FALSE(ParseShortcut(Bytes(huge)));
}

TEST(ShortcutText, SplitsCommandsIntoImageAndArguments)
{
    // Blanks before the image and between it and the arguments are dropped, but those inside the
    // arguments stay, as in "-a  b". A quote left open runs to the end of the command, and an
    // empty pair gives an empty image without losing the arguments.
    struct Case {
        std::u16string command, image, arguments;
    } const cases[] = {
        {u"\\Windows\\notes.exe", u"\\Windows\\notes.exe", u""},
        {u"\"\\Program Files\\A B\\x.exe\" -a  b", u"\\Program Files\\A B\\x.exe", u"-a  b"},
        {u"  notes.exe -exitcode 3", u"notes.exe", u"-exitcode 3"},
        {u"\"\\Windows\\unclosed.exe", u"\\Windows\\unclosed.exe", u""},
        {u"\"\" rest", u"", u"rest"},
    };
    for (const Case& c : cases) {
        auto parts = SplitCommand(c.command);
        EXPECT_EQ(parts.image, c.image);
        EXPECT_EQ(parts.arguments, c.arguments);
    }
}

}  // namespace
