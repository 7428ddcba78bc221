// The help viewer opens a file of \Windows at the anchor its argument names, and follows links.
// Its title names the section at the top of its window.
#include "scenario.h"

using namespace harness;
using namespace peers;

namespace {

const std::u16string kHelp = u"\\Windows\\peghelp.exe";

std::u16string HelpTitle(TestDevice& device, uint32_t pid)
{
    uint32_t window = WindowOf(device, pid, u"PegHelp");
    return window ? device.window(window).text : u"<no window>";
}

}  // namespace

TEST(Help, OpensAtTheAnchorOfItsArgument)
{
    struct Case { std::u16string argument, title; };
    const Case cases[] = {
        {u"file:progtest.htm#second", u"Second section"},
        {u"file:progtest.htm#third", u"Third section"},   // an id, near the end of the file
        {u"progtest.htm#jump", u"Links"},                 // the section the anchor is in
        {u"file:progtest.htm", u"First section"},
        {u"file:progtest.htm#nowhere", u"First section"},  // a missing anchor: the top
        {u"file:\\Windows\\progtest.htm#second", u"Second section"},
        {u"file:missing.htm#second", u"Help"},               // a message instead of a page
        {u"file:..\\fs\\progtest.htm#second", u"Help"},       // no way out of \Windows
    };
    TestDevice device;
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.argument));
        uint32_t pid = device.run(kHelp, c.argument);
        device.advance(300ms);
        EXPECT_EQ(HelpTitle(device, pid), c.title);
        EXPECT_TRUE(device.isRunning(pid));
        Kill(device, pid);
    }
}

TEST(Help, FollowsATappedLinkAndGoesBack)
{
    TestDevice device;
    uint32_t pid = device.run(kHelp, u"file:progtest.htm#jump");
    device.advance(300ms);
    ASSERT_EQ(HelpTitle(device, pid), u"Links");
    // The anchor's paragraph, a link, is the first line of the window.
    proto::WindowRecord w = device.window(WindowOf(device, pid, u"PegHelp"));
    device.tap(w.client.left + 20, w.client.top + 8);
    device.advance(200ms);
    EXPECT_EQ(HelpTitle(device, pid), u"Third section");
    device.keyPress(kVkBack);
    device.advance(200ms);
    EXPECT_EQ(HelpTitle(device, pid), u"Links");
}

TEST(Help, ASecondStartOpensItsPageInTheRunningViewer)
{
    TestDevice device;
    uint32_t first = device.run(kHelp, u"file:progtest.htm");
    device.advance(300ms);
    device.run(u"\\Windows\\notes.exe");
    device.advance(200ms);
    uint32_t second = device.run(kHelp, u"file:progtest.htm#third");
    EXPECT_EQ(device.waitExit(second), 0u);
    device.advance(200ms);
    EXPECT_EQ(HelpTitle(device, first), u"Third section");
    EXPECT_EQ(ForegroundPid(device), first);
}
