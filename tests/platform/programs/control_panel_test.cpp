// The control panel's Running Programs page lists the running programs; Activate brings one to
// the front and Stop sends it WM_CLOSE.
#include "scenario.h"

using namespace harness;
using namespace peers;

namespace {

const std::u16string kPageClass = u"CtlPnlRunningPrograms";

// What the page should list: the visible, titled, unowned top-level windows in z-order, less
// the desktop, the taskbar and the control panel itself.
std::vector<std::u16string> ExpectedList(TestDevice& device, uint32_t panelPid)
{
    control::WindowList list = device.windows();
    std::vector<std::u16string> titles;
    for (const control::WindowInfo& w : list.windows) {
        const proto::WindowRecord& r = w.record;
        if (w.depth != 0 || !r.visible || r.text.empty() || r.owner || r.pid == panelPid ||
            r.hwnd == list.desktop || r.className == u"HHTaskBar")
            continue;
        titles.push_back(r.text);
    }
    return titles;
}

struct Page {
    uint32_t hwnd;
    proto::Rect client;
    int scale;
};

void TapRow(TestDevice& device, const Page& page, size_t row)
{
    int s = page.scale;
    device.tap(page.client.left + 30 * s,
               page.client.top + 22 * s + 1 + int(row) * 18 * s + 9 * s);
}

// The page's buttons, by their text.
void TapButton(TestDevice& device, const Page& page, const std::u16string& text)
{
    for (const control::WindowInfo& w : device.windows().windows) {
        if (w.record.parent == page.hwnd && w.record.text == text) {
            device.tap((w.record.window.left + w.record.window.right) / 2,
                       (w.record.window.top + w.record.window.bottom) / 2);
            return;
        }
    }
    ADD_FAILURE() << "no button " << Narrow(text);
}

}  // namespace

TEST(ControlPanel, ListsRunningProgramsActivatesAndStopsThem)
{
    TestDevice device;
    uint32_t sticky = device.run(u"\\Windows\\sticky.exe");
    uint32_t stubborn = device.run(u"\\Windows\\stubborn.exe");
    device.run(u"\\Windows\\poutlook.exe", u"calendar");
    device.advance(300ms);
    uint32_t panel = device.run(u"\\Windows\\ctlpnl.exe", u"cplmain.cpl,4,2");
    device.advance(300ms);
    uint32_t hwnd = WindowOf(device, panel, kPageClass);
    ASSERT_NE(hwnd, 0u);
    proto::WindowRecord r = device.window(hwnd);
    EXPECT_EQ(r.text, u"Memory");
    Page page{hwnd, r.client, r.client.right - r.client.left >= 480 ? 2 : 1};

    // Each row activates the program it names, in the order the device lists them.
    std::vector<std::u16string> expected = ExpectedList(device, panel);
    ASSERT_EQ(expected.size(), 3u);   // Calendar, Stubborn, Sticky
    for (size_t row = 0; row < expected.size(); ++row) {
        SCOPED_TRACE(Narrow(expected[row]));
        device.run(u"\\Windows\\ctlpnl.exe", u"cplmain.cpl,4,2");   // brings the page back
        device.advance(300ms);
        ASSERT_EQ(ForegroundPid(device), panel);
        expected = ExpectedList(device, panel);
        TapRow(device, page, row);
        TapButton(device, page, u"Activate");
        device.advance(200ms);
        EXPECT_EQ(device.foregroundTitle(), expected[row]);
    }

    // Stop: Sticky goes, Stubborn refuses.
    for (uint32_t pid : {sticky, stubborn}) {
        device.run(u"\\Windows\\ctlpnl.exe", u"cplmain.cpl,4,2");
        device.advance(300ms);
        expected = ExpectedList(device, panel);
        std::u16string title = pid == sticky ? u"Sticky" : u"Stubborn";
        auto it = std::find(expected.begin(), expected.end(), title);
        ASSERT_NE(it, expected.end());
        TapRow(device, page, size_t(it - expected.begin()));
        TapButton(device, page, u"Stop");
        device.advance(1000ms);
    }
    EXPECT_FALSE(device.isRunning(sticky));
    EXPECT_TRUE(device.isRunning(stubborn));
    EXPECT_EQ(device.foregroundTitle(), u"Memory");   // the page stays in front

    // OK in the caption closes the page.
    device.post(hwnd, kWmCommand, kIdOk);
    EXPECT_EQ(device.waitExit(panel, 1000ms), 0u);
}
