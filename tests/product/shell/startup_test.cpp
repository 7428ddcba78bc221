// Starting dknob on a device: its three windows in the system taskbar, the single-instance
// hand-off, and the ways it ends.
#include "dknob_device.h"

using namespace product;

namespace {

const uint32_t kWsVisible = 0x10000000;
const uint32_t kWsChild = 0x40000000;      // CE gives it to a window with a parent, not a popup
const uint32_t kWsDisabled = 0x08000000;   // a hidden window is also disabled
const std::u16string kPeer = u"\\Tests\\dkpeer.exe";
const std::u16string kPeerKey = u"HKEY_CURRENT_USER\\Software\\DKPeer";

Rect Offset(const Rect& taskbar, int x, int y, int width, int height)
{
    return {taskbar.left + x, taskbar.top + y, taskbar.left + x + width,
            taskbar.top + y + height};
}

TEST(StartUp, PutsThreeWindowsIntoTheSystemTaskbar)
{
    DknobDevice d;
    uint32_t pid = d.start();
    Overlay o = d.overlay();
    Rect taskbar = d.taskbarRect();
    ASSERT_EQ(o.windows, 3u);
    for (const OverlayWindow* w : {&o.button, &o.battery, &o.bar}) {
        EXPECT_EQ(w->parent, d.taskbar());
        EXPECT_EQ(w->pid, pid);
        EXPECT_EQ(w->style & ~(kWsVisible | kWsChild | kWsDisabled), 0u);
    }
    // 240 x 26 on 5.2 with the desktop in front: the reserve is 21 + 38 for mode 2.
    EXPECT_EQ(o.button.rect, Offset(taskbar, 216, 2, 24, 22));
    EXPECT_EQ(o.battery.rect, Offset(taskbar, 0, 0, 240, 2));
    EXPECT_EQ(o.bar.rect, Offset(taskbar, 27, 2, 240 - 58 - 59, 22));

    // A clean device: the task bar and the battery strip start hidden, the button is shown.
    EXPECT_TRUE(o.button.visible);
    EXPECT_TRUE(o.button.enabled);
    EXPECT_FALSE(o.bar.visible);
    EXPECT_FALSE(o.bar.enabled);
    EXPECT_FALSE(o.battery.visible);
    EXPECT_FALSE(o.battery.enabled);
    EXPECT_TRUE(d.device.isRunning(pid));
}

TEST(StartUp, ScalesEverythingOnAVgaScreen)
{
    DknobDevice d("wm6-vga");
    d.start();
    Overlay o = d.overlay();
    Rect taskbar = d.taskbarRect();
    ASSERT_EQ(taskbar.bottom - taskbar.top, 52);
    EXPECT_EQ(o.button.rect, Offset(taskbar, 432, 4, 48, 44));
    EXPECT_EQ(o.battery.rect, Offset(taskbar, 0, 0, 480, 4));
    EXPECT_EQ(o.bar.rect, Offset(taskbar, 54, 4, 480 - 116 - (42 + 76), 44));
}

TEST(StartUp, ASecondStartTogglesTheFirstsTaskBarAndEndsWithOne)
{
    DknobDevice d;
    uint32_t first = d.start();
    EXPECT_FALSE(d.overlay().bar.visible);

    EXPECT_EQ(d.device.waitExit(d.device.run(kDknob)), 1u);
    d.device.advance(100ms);
    Overlay o = d.overlay();
    EXPECT_EQ(o.windows, 3u);   // the second instance made none
    EXPECT_TRUE(o.bar.visible);
    EXPECT_TRUE(o.bar.enabled);

    EXPECT_EQ(d.device.waitExit(d.device.run(kDknob)), 1u);
    d.device.advance(100ms);
    EXPECT_FALSE(d.overlay().bar.visible);
    EXPECT_FALSE(d.overlay().bar.enabled);
    EXPECT_TRUE(d.device.isRunning(first));
}

TEST(StartUp, AStartBeforeTheFirstHasItsTaskBarPostsNothing)
{
    DknobDevice d;
    // The mutex is taken, but no child of the system taskbar is called exactly "DKTaskBar".
    uint32_t peer = d.device.run(kPeer, u"dktaskbar|DKTaskBar |DKTaskBa");
    d.device.advance(100ms);
    EXPECT_EQ(d.device.waitExit(d.device.run(kDknob)), 1u);
    d.device.advance(100ms);
    EXPECT_EQ(d.device.regDword(kPeerKey, u"Toggles"), 0u);
    EXPECT_EQ(d.overlay().windows, 0u);
    EXPECT_TRUE(d.device.isRunning(peer));
}

TEST(StartUp, TheHandOffFindsTheTaskBarAmongTheOtherChildren)
{
    DknobDevice d;
    d.device.run(kPeer, u"Other|DKTaskBar|Another");
    d.device.advance(100ms);
    EXPECT_EQ(d.device.waitExit(d.device.run(kDknob)), 1u);
    d.device.advance(100ms);
    EXPECT_EQ(d.device.regDword(kPeerKey, u"Toggles"), 1u);
}

TEST(Exit, CloseAndQuitRequestEndWithZero)
{
    DknobDevice d;
    const uint32_t messages[] = {0x0010 /* WM_CLOSE */, kQuitRequestMsg};
    for (uint32_t message : messages) {
        SCOPED_TRACE(message);
        uint32_t pid = d.start();
        Overlay o = d.overlay();
        ASSERT_EQ(o.windows, 3u);
        d.device.post(o.bar.hwnd, message);
        EXPECT_EQ(d.device.waitExit(pid), 0u);
        d.device.advance(100ms);
        EXPECT_EQ(d.overlay().windows, 0u);
        // The mutex went with the process: the next start is a first instance again.
    }
}

TEST(Exit, WithoutTheSystemTaskbarTheProgramEndsWithZero)
{
    DknobDevice d;
    uint32_t shell = 0;
    for (const proto::ProcessRecord& p : d.device.control().processes())
        if (p.image == u"\\Windows\\shell32.exe" && p.state != proto::kProcessExited) shell = p.pid;
    ASSERT_NE(shell, 0u);
    d.device.kill(shell);
    d.device.waitExit(shell);
    d.device.settle();
    ASSERT_EQ(d.taskbar(), 0u);

    EXPECT_EQ(d.device.waitExit(d.device.run(kDknob)), 0u);
    EXPECT_EQ(d.overlay().windows, 0u);
}

}  // namespace
