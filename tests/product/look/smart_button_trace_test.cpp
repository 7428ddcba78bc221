// The device's trace (ppc trace) while a user taps the smart button: the tap's stylus requests,
// the button's input messages and what the program does about them, in the order they happened.
#include "dknob_device.h"

#include <regex>

namespace product {
namespace {

// The lines of the trace up to (and with) the first one that matches the marker.
std::vector<std::string> LinesUntil(control::Device& tracer, const std::regex& marker)
{
    std::vector<std::string> lines;
    std::string line;
    while (tracer.nextTraceLine(line, 10000)) {
        lines.push_back(line);
        if (std::regex_search(line, marker)) break;
    }
    return lines;
}

// The index of the first line at or after `from` that matches, or lines.size().
size_t Find(const std::vector<std::string>& lines, size_t from, const std::string& pattern)
{
    std::regex re(pattern);
    for (size_t i = from; i < lines.size(); ++i)
        if (std::regex_search(lines[i], re)) return i;
    return lines.size();
}

std::string Hex(uint32_t v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08x", v);
    return buf;
}

TEST(Trace, ATapOnTheSmartButtonShowsItsRequestsMessagesAndWhatFollows)
{
    DknobDevice d;
    uint32_t dknob = d.start();
    uint32_t notes = d.device.run(u"\\Windows\\notes.exe");
    d.device.advance(600ms);
    OverlayWindow button = d.overlay().button;
    ASSERT_NE(button.hwnd, 0u);

    control::Device tracer;
    ASSERT_TRUE(tracer.connect(d.device.dir()).ok);
    ASSERT_TRUE(tracer.startTrace(0, 0, true).ok);
    d.device.tap((button.rect.left + button.rect.right) / 2,
                 (button.rect.top + button.rect.bottom) / 2);
    EXPECT_EQ(d.device.waitExit(notes, 2000ms), 0u);
    d.device.windows();   // its request marks the end of what the test looks at
    std::vector<std::string> lines = LinesUntil(tracer, std::regex("control > ListWindows"));
    ASSERT_FALSE(lines.empty());
    ASSERT_NE(Find(lines, 0, "control > ListWindows"), lines.size()) << "the trace ended early";

    const std::string self = "pid " + std::to_string(dknob) + " tid [0-9]+ ";
    const std::string target = "pid " + std::to_string(notes) + " tid [0-9]+ ";
    size_t down = Find(lines, 0, "control > Stylus action=0");
    const std::string onButton = self + "msg " + Hex(button.hwnd);
    size_t buttonDown = Find(lines, down, onButton + " WM_LBUTTONDOWN .* input$");
    size_t up = Find(lines, buttonDown, "control > Stylus action=2");
    size_t buttonUp = Find(lines, up, onButton + " WM_LBUTTONUP .* input$");
    // The button closes Notes with Ctrl+Q: the program's key events, then Notes' WM_KEYDOWN of Q.
    size_t keys = Find(lines, buttonUp, self + "> KeyEvent ");
    size_t q = Find(lines, keys, target + "msg 0x[0-9a-f]{8} WM_KEYDOWN wp=0x51 ");
    EXPECT_LT(buttonDown, lines.size());
    EXPECT_LT(buttonUp, lines.size());
    EXPECT_LT(keys, lines.size());
    EXPECT_LT(q, lines.size());
    // Each request has its reply, and both show their fields decoded.
    EXPECT_LT(Find(lines, keys, self + "> KeyEvent vk=17 scan=0 flags=0$"), lines.size());
    EXPECT_LT(Find(lines, keys, self + "< KeyEvent$"), lines.size());

    // A trace of one window sees that window's messages and no other program's requests.
    control::Device narrow;
    ASSERT_TRUE(narrow.connect(d.device.dir()).ok);
    ASSERT_TRUE(narrow.startTrace(dknob, button.hwnd, true).ok);
    d.device.tap((button.rect.left + button.rect.right) / 2,
                 (button.rect.top + button.rect.bottom) / 2);
    d.device.advance(600ms);
    std::string line;
    int buttonMessages = 0, timerMessages = 0;
    const std::regex buttonTimer(" WM_TIMER wp=0x[0-9a-f]+ lp=0x0 timer$");
    while (narrow.nextTraceLine(line, 0) || narrow.nextTraceLine(line, 200)) {
        EXPECT_NE(line.find("pid " + std::to_string(dknob) + " "), std::string::npos) << line;
        EXPECT_EQ(line.find("TraceMessage"), std::string::npos) << line;
        if (line.find(" msg ") != std::string::npos) {
            EXPECT_NE(line.find("msg " + Hex(button.hwnd)), std::string::npos) << line;
            ++buttonMessages;
            // The button's poll timer, which the program's own thread makes.
            if (std::regex_search(line, buttonTimer))
                ++timerMessages;
        }
    }
    EXPECT_GE(buttonMessages, 2);   // at least its Down and its Up
    EXPECT_GE(timerMessages, 1);
}

}  // namespace
}  // namespace product
