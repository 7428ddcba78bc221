// The dictionary's word list, off the device.
#include "WordList.h"

#include <gtest/gtest.h>

using lexicard::WordList;

namespace {

const char kList[] =
    "# a comment line\n"
    "apple\tnoun\tThe round fruit.\r\n"
    "Banana\tA long yellow fruit.\n"
    "\n"
    "no tab on this line\n"
    "\tnoun\tno headword\n"
    "caf\xc3\xa9\tnoun\tA small restaurant.\n"
    "APPLE\tverb\tA second entry for the same word, ignored.\n"
    "zebra\tnoun\tA striped animal.";   // the last line has no line end

}  // namespace

TEST(WordList, ReadsEntriesAndSkipsWhatIsNoEntry)
{
    WordList list;
    list.Parse(kList);
    EXPECT_EQ(list.Size(), 4u);   // apple, Banana, café, zebra

    struct Case { std::u16string word; bool found; std::u16string part, definition; };
    const Case cases[] = {
        {u"apple", true, u"noun", u"The round fruit."},      // "\r" trimmed
        {u"APPLE", true, u"noun", u"The round fruit."},      // first of two entries wins
        {u"banana", true, u"", u"A long yellow fruit."},     // two fields: no part of speech
        {u"CAF\u00C9", true, u"noun", u"A small restaurant."},  // Latin-1 letters fold too
        {u"zebra", true, u"noun", u"A striped animal."},
        {u"no tab on this line", false, u"", u""},
        {u"", false, u"", u""},
        {u"appl", false, u"", u""},
    };
    for (const Case& c : cases) {
        const lexicard::Entry* e = list.Find(c.word);
        ASSERT_EQ(e != nullptr, c.found);
        if (!e) continue;
        EXPECT_EQ(e->part, c.part);
        EXPECT_EQ(e->definition, c.definition);
    }
}

TEST(WordList, NearestIsTheNextHeadwordInOrder)
{
    WordList list;
    list.Parse(kList);
    ASSERT_NE(list.Nearest(u"b"), nullptr);
    EXPECT_EQ(list.Nearest(u"b")->word, u"Banana");
    EXPECT_EQ(list.Nearest(u"d")->word, u"zebra");
    EXPECT_EQ(list.Nearest(u"zz"), nullptr);
}

TEST(WordList, BrokenUtf8ReadsAsReplacementCharacters)
{
    struct Case { std::string bytes; std::u16string text; };
    const Case cases[] = {
        {"\xe2\x82\xac", u"\u20AC"},
        {"\xf0\x9f\x98\x80", u"\U0001F600"},
        {"a\x80" "b", u"a\uFFFDb"},          // a stray continuation byte
        {"\xe2\x82", u"\uFFFD"},             // cut short by the end
        {"\xe2(x", u"\uFFFD(x"},             // cut short by another character
        {"\xc0\xaf", u"\uFFFD\uFFFD"},       // a lead byte UTF-8 never uses
        {"\xe0\x80\xaf", u"\uFFFD"},         // overlong
        {"\xed\xa0\x80", u"\uFFFD"},         // an encoded surrogate
        {"\xf4\x90\x80\x80", u"\uFFFD"},     // past U+10FFFF
    };
    for (const Case& c : cases) EXPECT_EQ(lexicard::FromUtf8(c.bytes), c.text) << c.bytes;
}

TEST(WordList, LongFieldsAreCut)
{
    std::string line(200, 'w');
    line += "\tnoun\t" + std::string(5000, 'd') + "\n";
    WordList list;
    list.Parse(line);
    const lexicard::Entry* e = list.Find(std::u16string(WordList::kMaxWord, u'w'));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->definition.size(), WordList::kMaxDefinition);
}
