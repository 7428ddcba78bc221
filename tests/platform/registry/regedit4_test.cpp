// The REGEDIT4 text form: what is written, what is read back, and what is refused.
#include "dump.h"

#include <gtest/gtest.h>

using namespace reg;
using regtest::Dump;
using regtest::Sz;

namespace {

// Takes registries through the text form and back. A table of awkward values is written out, read
// into a second registry and compared by Dump; further tests hold the writer to an exact text,
// give the reader looser hand-written input, and check that refused text names its line and leaves
// the registry as it was. A successful load replaces the keys, so ids below the roots have to be
// opened again after it.
const KeyId kHklm = Registry::RootId(Root::LocalMachine);
const KeyId kHkcu = Registry::RootId(Root::CurrentUser);

// The data is the raw byte string handed to SetValue, terminator included where there is one,
// because the round trip compares bytes and not decoded text.
struct OddValue {
    const char* what;
    std::u16string name;
    uint32_t type;
    std::vector<uint8_t> data;
};

// Many of these strings have bytes that a quoted string cannot express. Quoted text is read back
// with a terminator added, so "abc" gives eight bytes, while the "no terminator" case has six and
// has to come back as six. The table is built anew on each call, and the round trip test calls it
// twice, so its contents must not vary.
std::vector<OddValue> OddValues()
{
    std::vector<uint8_t> longBinary(1000);
    // The factor 7 is odd, so the low byte runs through all 256 values before it repeats; i = 37
    // gives 259, stored as 3.
    for (size_t i = 0; i < longBinary.size(); ++i)
        longBinary[i] = uint8_t(i * 7);
    return {
        {"plain string", u"Plain", kRegSz, Sz(u"hello")},
        {"default value", u"", kRegSz, Sz(u"default")},
        {"quotes and backslashes", u"Q\"uo\\te", kRegSz, Sz(u"C:\\dir\\\"x\"\\")},
        {"trailing backslash", u"Trail", kRegSz, Sz(u"ends with \\")},
        {"non-ASCII", u"\u00C4rger \u0436", kRegSz, Sz(u"\u20AC \u03A9 \U0001F600")},
        {"embedded NUL", u"EmbeddedNul", kRegSz, Sz(std::u16string(u"a\0b", 3))},
        {"no terminator", u"NoTerm", kRegSz, Sz(u"abc", false)},
        {"two terminators", u"TwoTerm", kRegSz, Sz(std::u16string(u"abc\0", 4))},
        {"odd length", u"Odd", kRegSz, {'a', 0, 'b'}},
        {"empty bytes", u"Empty", kRegSz, {}},
        {"empty string", u"EmptyString", kRegSz, Sz(u"")},
        {"newline in data", u"Newline", kRegSz, Sz(u"two\r\nlines")},
        {"tab in data", u"Tab", kRegSz, Sz(u"a\tb")},
        {"lone surrogate in data", u"Lone", kRegSz, Sz(std::u16string{u'x', char16_t(0xD800)})},
        {"lone surrogate in name", std::u16string{u'n', char16_t(0xDC01)}, kRegDword, {1, 2, 3, 4}},
        {"at sign name", u"@", kRegSz, Sz(u"not the default")},
        {"equals in name", u"a=b", kRegSz, Sz(u"=")},
        {"tab in name", u"t\tab", kRegDword, {0, 0, 0, 0}},
        {"dword", u"Dword", kRegDword, {0x2a, 0, 0, 0x80}},
        {"short dword", u"ShortDword", kRegDword, {1, 2, 3}},
        {"binary", u"Binary", kRegBinary, {0, 1, 0xfe, 0xff}},
        {"empty binary", u"EmptyBinary", kRegBinary, {}},
        {"long binary", u"LongBinary", kRegBinary, longBinary},
        {"multi string", u"Multi", kRegMultiSz, Sz(std::u16string(u"one\0two\0", 8))},
        {"expand string", u"Expand", kRegExpandSz, Sz(u"%windir%\\x")},
        {"none", u"None", kRegNone, {5}},
        {"high type", u"HighType", 0xFFFFFFFF, {1}},
        {"qword", u"Qword", 11, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"long name before hex", std::u16string(90, u'n'), kRegBinary, {1, 2, 3}},
    };
}

// Compares twice: Dump shows that keys, types and bytes match, and writing the loaded registry
// again shows that the order of keys and values is stable too.
TEST(Regedit4, RoundTripsEveryTypeAndOddStringsByteForByte)
{
    Registry reg;
    KeyId key = reg.Create(kHklm, u"Software\\Odd");
    for (const auto& v : OddValues())
        ASSERT_EQ(reg.SetValue(key, v.name, v.type, v.data), RegStatus::Ok) << v.what;
    // Keys that are empty, oddly named, or only reached through others.
    reg.Create(kHklm, u"Software\\Empty");
    // The first ] in this name does not end the section line, so the reader cannot simply stop at
    // the first one it meets.
    reg.Create(kHklm, u"Software\\with ]bracket[ and \"quote\"");
    // The spaces at both ends belong to the name and would be lost if the reader trimmed what
    // stands between the brackets.
    reg.Create(kHklm, u"Software\\ spaces ");
    reg.Create(kHkcu, u"\u041F\u0440\u043E\u0433\u0440\u0430\u043C\u043C\u044B\\deep\\er");
    // Roots can hold values themselves, not just subkeys, so a root's section has to be written
    // when it has any.
    reg.SetValue(Registry::RootId(Root::Users), u"OnRoot", kRegDword,
                 std::vector<uint8_t>{7, 0, 0, 0});

    std::string text = reg.ToRegedit4();
    Registry back;
    std::string error;
    ASSERT_TRUE(back.FromRegedit4(text, &error)) << error << "\n" << text;
    EXPECT_EQ(Dump(back), Dump(reg)) << text;
    EXPECT_EQ(back.ToRegedit4(), text);
    // Loading fills the registry but does not count as a change that needs saving.
    EXPECT_FALSE(back.Dirty());

    // Every value also reads back on its own, under a differently cased name.
    KeyId odd = back.Open(kHklm, u"SOFTWARE\\ODD");
    for (const auto& v : OddValues()) {
        ValueView got;
        ASSERT_EQ(back.QueryValue(odd, base::ToUpper(v.name), &got), RegStatus::Ok) << v.what;
        EXPECT_EQ(got.type, v.type) << v.what;
        EXPECT_EQ(std::vector<uint8_t>(got.data.begin(), got.data.end()), v.data) << v.what;
    }
}

// Values come out in the order they were set, so the default value stands second here and is not
// moved to the front. Software gets a section of its own although it is empty and was only created
// on the way to X.
TEST(Regedit4, WritesTheFamiliarForms)
{
    Registry reg;
    KeyId key = reg.Create(kHklm, u"Software\\X");
    reg.SetValue(key, u"Name", kRegSz, Sz(u"a \"quoted\" C:\\path"));
    reg.SetValue(key, u"", kRegSz, Sz(u"default"));
    // The number is stored low byte first: 2a 00 00 00 is written as dword:0000002a.
    reg.SetValue(key, u"Count", kRegDword, std::vector<uint8_t>{0x2a, 0, 0, 0});
    reg.SetValue(key, u"Blob", kRegBinary, std::vector<uint8_t>{1, 2, 0xab});
    reg.SetValue(key, u"List", kRegMultiSz, Sz(std::u16string(u"a\0", 2)));
    // The same six bytes as List, the letter, the embedded NUL and the terminator, but typed as a
    // string. Quotes cannot carry the embedded NUL, so it is written as hex(1).
    reg.SetValue(key, u"Nul", kRegSz, Sz(std::u16string(u"a\0", 2)));
    reg.Create(kHklm, u"Software\\X\\Sub");
    EXPECT_EQ(reg.ToRegedit4(),
              "REGEDIT4\n"
              "\n"
              "[HKEY_LOCAL_MACHINE\\Software]\n"
              "\n"
              "[HKEY_LOCAL_MACHINE\\Software\\X]\n"
              "\"Name\"=\"a \\\"quoted\\\" C:\\\\path\"\n"
              "@=\"default\"\n"
              "\"Count\"=dword:0000002a\n"
              "\"Blob\"=hex:01,02,ab\n"
              "\"List\"=hex(7):61,00,00,00,00,00\n"
              "\"Nul\"=hex(1):61,00,00,00,00,00\n"
              "\n"
              "[HKEY_LOCAL_MACHINE\\Software\\X\\Sub]\n"
              "\n");

    // Long data wraps with backslash continuations, every line under 80 columns.
    reg.SetValue(key, u"Long", kRegBinary, std::vector<uint8_t>(100, 0x11));
    std::string text = reg.ToRegedit4();
    size_t start = 0, lines = 0;
    // Measures each line without its newline. The loop counts on the last line ending in a newline
    // too: only then does start land on text.size() and stop it.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        EXPECT_LT(end - start, 80u);
        start = end + 1;
        ++lines;
    }
    // The text checked above has 14 lines, and Long on a single line would make 15, so a larger
    // count proves that it was wrapped.
    EXPECT_GT(lines, 15u);
}

// The reader takes more than the writer produces: a byte order mark, CRLF, comments, spaces around
// the equals sign, any case in dword and root names, and short numbers.
TEST(Regedit4, ReadsWhatRegeditAndPeopleWrite)
{
    const char* text =
        "\xEF\xBB\xBFREGEDIT4\r\n"
        "\r\n"
        "; a comment\r\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Y]\r\n"
        "  ; indented comment\r\n"
        "\"Str\" = \"value\"\r\n"
        "@=\"dflt\"\r\n"
        "\"D\"=DWORD:FFFFFFFF\r\n"
        "\"Small\"=dword:1\r\n"
        "\"Bin\"=hex:01,02,\\\r\n"
        "  03,04, \\\r\n"
        "  05\r\n"
        "\"Multi\"=hex(7):41,00,00,00,00,00\r\n"
        "\"Empty\"=hex:\r\n"
        "\"NextLine\"=hex:\\\r\n"
        "  0a,0b\r\n"
        "\r\n"
        "[hkey_current_user\\A]\r\n"
        "\"Later\"=\"x\"\r\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Y]\r\n"
        "\"Str\"=\"second wins\"\r\n";
    Registry reg;
    std::string error;
    ASSERT_TRUE(reg.FromRegedit4(text, &error)) << error;
    KeyId y = reg.Open(kHklm, u"Software\\Y");
    ASSERT_NE(y, 0u);
    // Uses EXPECT and not ASSERT because a fatal assertion returns without a value, which a lambda
    // that returns bytes does not allow. The bytes are copied out of the view before it goes away.
    auto bytes = [&](KeyId key, std::u16string_view name, uint32_t type) {
        ValueView v;
        EXPECT_EQ(reg.QueryValue(key, name, &v), RegStatus::Ok) << base::Utf16ToUtf8(name);
        EXPECT_EQ(v.type, type) << base::Utf16ToUtf8(name);
        return std::vector<uint8_t>(v.data.begin(), v.data.end());
    };
    // The section for Y appears twice in the text. The second one adds to the first: it replaces
    // Str, while the values set earlier, checked below, are still there.
    EXPECT_EQ(bytes(y, u"Str", kRegSz), Sz(u"second wins"));
    EXPECT_EQ(bytes(y, u"", kRegSz), Sz(u"dflt"));
    EXPECT_EQ(bytes(y, u"D", kRegDword), (std::vector<uint8_t>{0xff, 0xff, 0xff, 0xff}));
    // A dword may have fewer than eight digits; 1 is read as 00000001 and stored as 01 00 00 00.
    EXPECT_EQ(bytes(y, u"Small", kRegDword), (std::vector<uint8_t>{1, 0, 0, 0}));
    // The five bytes come from three joined lines, one of which has a space before its backslash.
    EXPECT_EQ(bytes(y, u"Bin", kRegBinary), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(bytes(y, u"Multi", kRegMultiSz), (std::vector<uint8_t>{0x41, 0, 0, 0, 0, 0}));
    EXPECT_EQ(bytes(y, u"Empty", kRegBinary), std::vector<uint8_t>{});
    EXPECT_EQ(bytes(y, u"NextLine", kRegBinary), (std::vector<uint8_t>{10, 11}));
    EXPECT_EQ(bytes(reg.Open(kHkcu, u"a"), u"later", kRegSz), Sz(u"x"));
}

using namespace std::literals;

// The text is a string_view so that it can hold a NUL; the row that needs this uses the sv suffix,
// as a plain literal would be cut at the NUL. Lines count from 1, and message is a part of the
// expected error, not the whole.
struct BadText {
    std::string_view text;
    int line;
    const char* message;
};

const BadText kBadTexts[] = {
    {"", 1, "REGEDIT4 header"},
    {"REGEDIT5\n", 1, "REGEDIT4 header"},
    {"Windows Registry Editor Version 5.00\n", 1, "REGEDIT4 header"},
    {"REGEDIT4\n\n\"a\"=\"b\"\n", 3, "outside a [key] section"},
    {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\X]\n\"a\" \"b\"\n", 3, "expected '=' after value name"},
    {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\X]\n@\n", 3, "expected '=' after value name"},
    {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\X]\n\"a=\"b\"\n", 3, "expected '=' after value name"},
    {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\X]\n\"a\"=\"b\n", 3, "unterminated string"},
    {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\X]\n\"a\"=\"C:\\x\"\n", 3, "unknown escape"},
    {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\X]\n\"a\"=\"b\" junk\n", 3, "after string"},
    {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\X]\n\"a\"=\"\xC3\x28\"\n", 3, "invalid UTF-8"},
    {"REGEDIT4\n[HKEY_NOWHERE\\X]\n", 2, "unknown root key"},
    {"REGEDIT4\n[HKLM\\X]\n", 2, "unknown root key"},
    {"REGEDIT4\n[-HKEY_LOCAL_MACHINE\\X]\n", 2, "not supported"},
    {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\\\X]\n", 2, "empty key name"},
    {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\X\\]\n", 2, "empty key name"},
    {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\X\n", 2, "expected ']'"},
    {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\X] trailing\n", 2, "after ']'"},
    {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\X]\n\"a\"=hex:01,zz\n", 3, "expected a hex byte"},
    {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\X]\n\"a\"=hex:01 02\n", 3, "expected ','"},
    {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\X]\n\"a\"=hex:01,02,\n", 3, "expected a hex byte"},
    {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\X]\n\"a\"=hex:01,\\\n", 3, "end of file"},
    {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\X]\n\"a\"=hex:01,\\\n  02,\\\n  zz\n", 5, "hex byte"},
    {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\X]\n\"a\"=hex(7:00\n", 3, "hex(type):"},
    {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\X]\n\"a\"=hex(123456789):00\n", 3, "hex(type):"},
    {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\X]\n\"a\"=dword:123456789\n", 3, "8 hex digits"},
    {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\X]\n\"a\"=dword:\n", 3, "8 hex digits"},
    {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\X]\n\"a\"=dword:12 34\n", 3, "8 hex digits"},
    {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\X]\n\"a\"=-\n", 3, "not supported"},
    {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\X]\n\"a\"=qword:1\n", 3, "expected a string"},
    {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\X]\nname=\"b\"\n", 3, "expected a [key] section or a value"},
    {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\X]\n\"a\0b\"=\"c\"\n"sv, 3, "value name"},
};

// One registry takes all the bad texts in turn, so anything a refused text left behind would show
// up.
TEST(Regedit4, RefusesMalformedTextSayingWhereAndKeepsTheRegistry)
{
    Registry reg;
    KeyId key = reg.Create(kHklm, u"Kept");
    reg.SetValue(key, u"v", kRegSz, Sz(u"before"));
    auto before = Dump(reg);
    for (const auto& bad : kBadTexts) {
        SCOPED_TRACE(std::string(bad.text));
        std::string error;
        EXPECT_FALSE(reg.FromRegedit4(bad.text, &error));
        EXPECT_EQ(error.rfind("line " + std::to_string(bad.line) + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(bad.message), std::string::npos) << error;
        // Many rows have a valid section for X before the mistake. X must not appear here, so
        // nothing read before the error may reach the registry.
        EXPECT_EQ(Dump(reg), before);
        // Dump does not show ids. A load that failed but rebuilt the same keys would pass the
        // comparison above and be caught here.
        EXPECT_TRUE(reg.Alive(key));
    }
}

TEST(Regedit4, RefusesOverlongNamesAndData)
{
    std::string longKey = "REGEDIT4\n[HKEY_LOCAL_MACHINE\\" + std::string(256, 'k') + "]\n";
    std::string longName =
        "REGEDIT4\n[HKEY_LOCAL_MACHINE\\X]\n\"" + std::string(16384, 'n') + "\"=\"\"\n";
    std::string bigData = "REGEDIT4\n[HKEY_LOCAL_MACHINE\\X]\n\"a\"=hex:00";
    // One byte stands in the text already, so the loop brings it to kMaxValueSize + 1, the
    // smallest size that is too big.
    for (size_t i = 0; i < kMaxValueSize; ++i)
        bigData += ",00";
    std::string deep = "REGEDIT4\n[HKEY_LOCAL_MACHINE";
    // The <= gives kMaxKeyDepth + 1 levels below the root, one too many.
    for (int i = 0; i <= kMaxKeyDepth; ++i)
        deep += "\\d";
    deep += "]\n";
    for (const std::string* text : {&longKey, &longName, &bigData, &deep}) {
        Registry reg;
        std::string error;
        EXPECT_FALSE(reg.FromRegedit4(*text, &error));
        EXPECT_NE(error.find("line "), std::string::npos) << error;
    }
}

// Even loading a registry's own text ends the life of its key ids, so a caller that keeps ids
// across a load must open the paths again.
TEST(Regedit4, LoadingGivesFreshIdsButKeepsRoots)
{
    Registry reg;
    KeyId old = reg.Create(kHklm, u"Software\\X");
    std::string text = reg.ToRegedit4();
    ASSERT_TRUE(reg.FromRegedit4(text, nullptr));
    EXPECT_FALSE(reg.Alive(old));
    KeyId reloaded = reg.Open(kHklm, u"Software\\X");
    EXPECT_NE(reloaded, 0u);
    // The key must not get its former id back, or a holder of the old id would reach the new key
    // without noticing.
    EXPECT_NE(reloaded, old);
    EXPECT_TRUE(reg.Alive(kHklm));
}

}  // namespace
