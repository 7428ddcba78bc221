// The dictionary takes a word by WM_COPYDATA and, when started, the start word from the
// registry, and shows the word's entry.
#include "scenario.h"

using namespace harness;
using namespace peers;

namespace {

const std::u16string kDictionary = u"\\Program Files\\Lexicard\\lexicard.exe";
const std::u16string kSettings = u"HKEY_CURRENT_USER\\Software\\Velmora\\lexicard\\settings";
const std::u16string kProbe = u"\\Tests\\peerprobe.exe";
const std::u16string kReport = u"HKEY_CURRENT_USER\\Software\\PeerProbe";
const std::u16string kLookupClass = u"WCE_VelmoraQuickLookup";

// The word the dictionary shows: the text of its word box.
std::u16string ShownWord(TestDevice& device, uint32_t pid)
{
    uint32_t window = WindowOf(device, pid, kLookupClass);
    EXPECT_NE(window, 0u);
    return ChildText(device, window, u"Edit");
}

}  // namespace

TEST(Dictionary, TakesAWordByCopyData)
{
    TestDevice device;
    uint32_t dictionary = device.run(kDictionary);
    device.advance(200ms);
    device.run(u"\\Windows\\notes.exe");   // something else in front
    device.advance(200ms);

    struct Case {
        std::u16string args;
        uint32_t answer;
        std::u16string shown;   // the word box afterwards
    };
    const Case cases[] = {
        {u"copydata apple", 1, u"apple"},
        {u"copydata zebra 0 10", 1, u"zebra"},       // cbData without the NUL: all 5 letters
        {u"copydata river 0 6", 1, u"riv"},          // cbData says where the word ends
        {u"copydata night 0 7", 1, u"nig"},          // an odd byte count: whole characters only
        {u"copydata window 7", 0, u"nig"},           // not a word: another dwData
        {u"copydata window 0 0", 0, u"nig"},         // no text at all
        {u"copydata window 0 5000", 0, u"nig"},      // far larger than any word
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.args));
        uint32_t probe = device.run(kProbe, c.args);
        EXPECT_EQ(device.waitExit(probe), 0u);
        EXPECT_EQ(device.regDword(kReport, u"CopyData"), c.answer);
        device.advance(100ms);
        EXPECT_EQ(ShownWord(device, dictionary), c.shown);
    }
    // The quick lookup comes to the front with the word and remembers it.
    EXPECT_EQ(ForegroundPid(device), dictionary);
    EXPECT_EQ(device.regString(kSettings, u"LastWord"), u"nig");
}

TEST(Dictionary, StartedWithAStartWordShowsItAndClearsIt)
{
    TestDevice device;
    device.regSetString(kSettings, u"StartWord", u"  Meadow ");
    uint32_t dictionary = device.run(kDictionary);
    device.advance(200ms);
    EXPECT_EQ(ShownWord(device, dictionary), u"Meadow");
    EXPECT_EQ(device.regString(kSettings, u"StartWord"), std::nullopt);
    EXPECT_EQ(device.foregroundTitle(), u"Lexicard");

    // A second start with a start word hands it to the running dictionary and ends.
    device.regSetString(kSettings, u"StartWord", u"echo");
    uint32_t second = device.run(kDictionary);
    EXPECT_EQ(device.waitExit(second), 0u);
    device.advance(100ms);
    EXPECT_EQ(ShownWord(device, dictionary), u"echo");
    EXPECT_EQ(device.regString(kSettings, u"StartWord"), std::nullopt);

    // Without a start word the next start shows the last word looked up.
    device.post(WindowOf(device, dictionary, kLookupClass), kWmClose);
    device.waitExit(dictionary);
    uint32_t third = device.run(kDictionary);
    device.advance(200ms);
    EXPECT_EQ(ShownWord(device, third), u"echo");
}

TEST(Dictionary, AStartWordOfAnotherTypeIsClearedAndIgnored)
{
    TestDevice device;
    device.regSetDword(kSettings, u"StartWord", 7);
    uint32_t dictionary = device.run(kDictionary);
    device.advance(200ms);
    EXPECT_EQ(ShownWord(device, dictionary), u"");
    EXPECT_EQ(device.regDword(kSettings, u"StartWord"), std::nullopt);
}
