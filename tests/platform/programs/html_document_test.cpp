// The help viewer's HTML subset, off the device.
#include "HtmlDocument.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace peghelp;

namespace {

// The result starts at SIZE_MAX, which is no real block index, so a lookup that leaves it unset
// also fails the caller's comparison. The check is an EXPECT because gtest's ASSERT macros need a
// function that returns void.
size_t AnchorBlock(const Document& doc, std::u16string_view name)
{
    size_t block = SIZE_MAX;
    EXPECT_TRUE(doc.FindAnchor(name, &block)) << "no anchor";
    return block;
}

}  // namespace

TEST(HtmlDocument, BlocksAnchorsAndLinks)
{
    // The markup is uneven on purpose: tags in both cases, attribute values in double quotes,
    // single quotes and none, list items without end tags, and a "<p>" inside both a script and a
    // comment that must not become a block. The title's line break and double spaces must shrink
    // to single spaces.
    Document doc = ParseHtml(
        u"<!DOCTYPE html><html><head><title> Deft \n Knob  Help </title>"
        u"<style>p { color: red }</style><script>if (a < b) document.write('<p>x')</script>"
        u"</head><body><!-- a comment with <p>markup</p> -->"
        u"<a name=\"intro\"></a><h1>Intro</h1>"
        u"<p>Hello &amp; <b>bold</b> <a href=\"#main_contents\">the link</a>.<br>Next</p>"
        u"<h2 id=main_contents>Contents</h2>"
        u"<ul><li>One<li>Two<ol><li>A</li><li>B</li></ol></ul><hr>"
        u"<P>End <A NAME='end'>here</A></P></body></html>");
    EXPECT_EQ(doc.title, u"Deft Knob Help");

    // The level is a heading's number or a list item's nesting depth, and 0 for the other kinds.
    // The ordinal counts items of a numbered list from 1 and stays 0 in a bulleted one, so "B" in
    // the inner list is level 2, ordinal 2.
    struct Expect { BlockKind kind; int level, ordinal; std::u16string text; };
    const Expect blocks[] = {
        {BlockKind::Heading, 1, 0, u"Intro"},
        {BlockKind::Paragraph, 0, 0, u"Hello & bold the link. Next"},
        {BlockKind::Heading, 2, 0, u"Contents"},
        {BlockKind::ListItem, 1, 0, u"One"},
        {BlockKind::ListItem, 1, 0, u"Two"},
        {BlockKind::ListItem, 2, 1, u"A"},
        {BlockKind::ListItem, 2, 2, u"B"},
        {BlockKind::Rule, 0, 0, u""},
        {BlockKind::Paragraph, 0, 0, u"End here"},
    };
    // Stops the test on a wrong count, since the loop below indexes the expected table by the
    // parsed document's size.
    ASSERT_EQ(doc.blocks.size(), std::size(blocks));
    for (size_t i = 0; i < doc.blocks.size(); ++i) {
        EXPECT_EQ(doc.blocks[i].kind, blocks[i].kind) << i;
        EXPECT_EQ(doc.blocks[i].level, blocks[i].level) << i;
        EXPECT_EQ(doc.blocks[i].ordinal, blocks[i].ordinal) << i;
        EXPECT_EQ(doc.BlockText(i), blocks[i].text) << i;
    }

    EXPECT_EQ(AnchorBlock(doc, u"intro"), 0u);   // an anchor before a heading is the heading's
    EXPECT_EQ(AnchorBlock(doc, u"main_contents"), 2u);
    // An anchor in the middle of a paragraph gives that paragraph's index, here the last of the
    // nine blocks.
    EXPECT_EQ(AnchorBlock(doc, u"end"), 8u);
    size_t unused;
    EXPECT_FALSE(doc.FindAnchor(u"Intro", &unused));   // names are exact

    // The link's run carries its href, without the space before it; the bold run is bold.
    const Block& p = doc.blocks[1];
    ASSERT_EQ(doc.links.size(), 1u);
    EXPECT_EQ(doc.links[0], u"#main_contents");
    // A run's link is an index into doc.links, so 0 finds the run that belongs to the single href.
    auto link = std::find_if(p.runs.begin(), p.runs.end(),
                             [](const peghelp::Run& r) { return r.link == 0; });
    ASSERT_NE(link, p.runs.end());
    EXPECT_EQ(link->text, u"the link");
    auto bold = std::find_if(p.runs.begin(), p.runs.end(),
                             [](const peghelp::Run& r) { return r.bold; });
    ASSERT_NE(bold, p.runs.end());
    EXPECT_EQ(bold->text, u"bold ");   // the space between words goes with the word before
}

TEST(HtmlDocument, CharacterReferences)
{
    struct Case { std::u16string html, text; };
    // Decimal and hex references, with x in either case, give the character: 65 and 0x42 are A and
    // B. U+1F600 needs two UTF-16 units. Zero, a surrogate and a number beyond Unicode each become
    // U+FFFD. A reference with an unknown name, no digits, a stray letter or no semicolon stays as
    // typed. A no-break space is kept as U+00A0.
    const Case cases[] = {
        {u"&lt;&gt;&quot;&apos;&amp;", u"<>\"'&"},
        {u"&#65;&#x42;&#X43;", u"ABC"},
        {u"&#x1F600;", u"\U0001F600"},
        {u"&#0; &#xD800; &#99999999;", u"\uFFFD \uFFFD \uFFFD"},
        {u"&bogus; &amp &; &#; &#x; &#12a;", u"&bogus; &amp &; &#; &#x; &#12a;"},
        {u"a&nbsp;b", u"a\u00A0b"},
    };
    for (const Case& c : cases) {
        Document doc = ParseHtml(c.html);
        ASSERT_EQ(doc.blocks.size(), 1u);
        EXPECT_EQ(doc.BlockText(0), c.text);
    }
}

TEST(HtmlDocument, BrokenMarkupNeverReadsPastTheEnd)
{
    // Each input ends somewhere a careless parser would read on; what survives is the text.
    struct Case { std::u16string html, firstBlock; size_t blocks; };
    // A "<" that begins no tag name stays text, as in "x<1y>z", and so does a bare "</". Once a
    // name or "<!" has begun, the unfinished tag is dropped up to the end of the input. An
    // unclosed script swallows the rest, which leaves no block at all, and stray end tags add
    // none.
    const Case cases[] = {
        {u"<", u"<", 1},
        {u"a < b", u"a < b", 1},
        {u"x<1y>z", u"x<1y>z", 1},
        {u"text<a href=\"unterminated", u"text", 1},
        {u"text<a href=", u"text", 1},
        {u"text<p", u"text", 1},
        {u"text</", u"text</", 1},
        {u"text<!-- never closed", u"text", 1},
        {u"text<!DOCTYPE", u"text", 1},
        {u"<script>never closed", u"", 0},
        {u"&", u"&", 1},
        {u"&#", u"&#", 1},
        {u"&#x", u"&#x", 1},
        {u"</ul></ol></li></a></b></i></h1></p>text", u"text", 1},
        {u"<a href='#x'>link", u"link", 1},
    };
    for (const Case& c : cases) {
        Document doc = ParseHtml(c.html);
        ASSERT_EQ(doc.blocks.size(), c.blocks) << std::string(c.html.begin(), c.html.end());
        // The unclosed script has no block 0 to read.
        if (c.blocks) {
            EXPECT_EQ(doc.BlockText(0), c.firstBlock);
        }
    }
}

TEST(HtmlDocument, HostileFilesCostNoMoreThanTheirSize)
{
    std::u16string deep;
    // Opening a list makes no block by itself, so a thousand nested lists and one item give a
    // single block, whose level stops at kMaxListDepth.
    for (int i = 0; i < 1000; ++i) deep += u"<ul>";
    deep += u"<li>deep";
    Document doc = ParseHtml(deep);
    ASSERT_EQ(doc.blocks.size(), 1u);
    EXPECT_EQ(doc.blocks[0].level, kMaxListDepth);

    std::u16string many;
    // Goes 100 headings over the limit: the surplus is dropped and the parse still returns the
    // blocks up to it.
    for (size_t i = 0; i < kMaxBlocks + 100; ++i) many += u"<h1>x</h1>";
    EXPECT_EQ(ParseHtml(many).blocks.size(), kMaxBlocks);

    std::u16string longName = u"<a name=\"" + std::u16string(1000, u'n') + u"\">x</a>";
    doc = ParseHtml(longName);
    ASSERT_EQ(doc.anchors.size(), 1u);
    EXPECT_EQ(doc.anchors[0].name.size(), kMaxNameLength);
}

TEST(HtmlDocument, SplitsTheViewersArgument)
{
    struct Case { std::u16string argument, file, anchor; };
    // The "file:" prefix is optional and matches in any case, and outer spaces go. The first "#"
    // splits the argument, so "a.htm#x#y" gives the anchor "x#y". Without a "#" the anchor is
    // empty, and a space inside a path is kept.
    const Case cases[] = {
        {u"file:dknob.htm#main_contents", u"dknob.htm", u"main_contents"},
        {u"  FILE:dknob.htm#intro ", u"dknob.htm", u"intro"},
        {u"dknob.htm", u"dknob.htm", u""},
        {u"#only", u"", u"only"},
        {u"file:\\My Documents\\a.htm#x#y", u"\\My Documents\\a.htm", u"x#y"},
        {u"", u"", u""},
    };
    for (const Case& c : cases) {
        HelpTarget t = SplitTarget(c.argument);
        EXPECT_EQ(t.file, c.file);
        EXPECT_EQ(t.anchor, c.anchor);
    }
}
