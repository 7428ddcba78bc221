// The product's help page as the device's help viewer reads it: the two anchors the program and
// its setup library open it at, and links that all lead somewhere.
#include "HtmlDocument.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace peghelp;

namespace {

Document HelpPage()
{
    std::ifstream in(DKNOB_HELP_FILE, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string text = bytes.str();
    EXPECT_FALSE(text.empty());
    std::u16string wide;
    for (unsigned char c : text) {
        EXPECT_LT(c, 0x80) << "the page is plain ASCII";
        wide.push_back(char16_t(c));
    }
    return ParseHtml(wide);
}

TEST(HelpFile, OpensAtItsIntroductionAndItsContents)
{
    Document page = HelpPage();
    EXPECT_EQ(page.title, u"Deft Knob Help");
    size_t intro = SIZE_MAX, contents = SIZE_MAX;
    ASSERT_TRUE(page.FindAnchor(u"intro", &intro));
    ASSERT_TRUE(page.FindAnchor(u"main_contents", &contents));
    EXPECT_EQ(intro, 0u);
    EXPECT_EQ(page.blocks[intro].kind, BlockKind::Heading);
    EXPECT_EQ(page.BlockText(intro), u"Deft Knob");
    EXPECT_EQ(page.BlockText(contents), u"Contents");
}

TEST(HelpFile, EveryLinkLeadsToAnAnchorOfThePage)
{
    Document page = HelpPage();
    ASSERT_GT(page.links.size(), 10u);
    for (const std::u16string& link : page.links) {
        SCOPED_TRACE(std::string(link.begin(), link.end()));
        ASSERT_FALSE(link.empty());
        ASSERT_EQ(link[0], u'#');
        size_t block = SIZE_MAX;
        EXPECT_TRUE(page.FindAnchor(link.substr(1), &block));
    }
}

}  // namespace
