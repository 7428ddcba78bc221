// Popup menus: owner-drawn items measured and drawn by their owner, a submenu, a separator and a
// checked item; the chosen id returned or posted; a tap outside; keys; timers meanwhile.
#include "ui_test.h"

using namespace uitest;

namespace {

constexpr uint32_t kTpmReturnCmd = 0x100, kMfChecked = 0x8;
constexpr int kItem = 30;   // the owner measures each of its items 30 pixels high

class PopupMenu : public ::testing::Test {
protected:
    void SetUp() override { device.run(kProgram, u"menu"); }

    // A tap on the owner window opens its menu, at (10, 60) unless told otherwise.
    proto::WindowRecord open(uint32_t flags, int x = 10, int y = 60)
    {
        device.regSetDword(kReport, u"Flags", flags);
        device.regSetDword(kReport, u"X", uint32_t(x));
        device.regSetDword(kReport, u"Y", uint32_t(y));
        device.regSetDword(kReport, u"Result", 0xDEADBEEF);
        device.tap(120, 250);
        std::vector<proto::WindowRecord> menus = Shown(device, u"MNU");
        EXPECT_EQ(menus.size(), 1u);
        return menus.empty() ? proto::WindowRecord{} : menus.front();
    }

    TestDevice device;
};

TEST_F(PopupMenu, ATapOnAnOwnerDrawnItemReturnsItsIdWhileTheOwnersTimerKeepsTicking)
{
    proto::WindowRecord menu = open(kTpmReturnCmd);
    EXPECT_EQ(menu.window.left, 10);
    EXPECT_EQ(menu.window.top, 60);
    EXPECT_TRUE(menu.exStyle & kWsExTopmost);
    EXPECT_EQ(Reported(device, u"Measured"), 3u);   // the three owner-drawn items of the menu
    device.advance(1000ms);
    device.tap(menu.window.left + 20, menu.window.top + 1 + kItem + kItem / 2);
    EXPECT_EQ(Reported(device, u"Result"), 102u);
    EXPECT_GE(Reported(device, u"TicksDuring"), 9u);
    EXPECT_TRUE(Reported(device, u"SelectedData") & (1u << 2));   // drawn with ODS_SELECTED
    EXPECT_EQ(Reported(device, u"DrawnHeight"), uint32_t(kItem));
    EXPECT_EQ(Reported(device, u"WasChecked"), kMfChecked);
    EXPECT_FALSE(device.regDword(kReport, u"Command"));   // returned, not posted
    EXPECT_TRUE(Shown(device, u"MNU").empty());
}

TEST_F(PopupMenu, ASubmenuItemChosenWithoutReturnCmdIsPostedToTheOwner)
{
    proto::WindowRecord menu = open(0);
    device.tap(menu.window.left + 20, menu.window.top + 1 + 2 * kItem + kItem / 2);
    std::vector<proto::WindowRecord> menus = Shown(device, u"MNU");
    ASSERT_EQ(menus.size(), 2u);
    const proto::WindowRecord& sub = menus.front();
    EXPECT_GE(sub.window.left, menu.window.right - 4);   // beside its item, to the right
    EXPECT_EQ(sub.window.top, menu.window.top + 2 * kItem);
    device.tap(sub.window.left + 20, sub.window.top + 1 + kItem / 2);
    EXPECT_EQ(Reported(device, u"Command"), 201u);
    EXPECT_EQ(Reported(device, u"Result"), 1u);
    EXPECT_TRUE(Shown(device, u"MNU").empty());
}

TEST_F(PopupMenu, ATapOutsideDismissesItAndReturnsZero)
{
    for (uint32_t flags : {kTpmReturnCmd, 0u}) {
        SCOPED_TRACE(flags);
        open(flags);
        device.tap(200, 300);
        EXPECT_EQ(Reported(device, u"Result"), 0u);
        EXPECT_TRUE(Shown(device, u"MNU").empty());
    }
    EXPECT_FALSE(device.regDword(kReport, u"Command"));
}

TEST_F(PopupMenu, KeysMoveThroughTheItemsAndEnterChoosesTheCheckedOne)
{
    open(kTpmReturnCmd);
    device.keyPress(kVkUp);   // from nothing to the last item, past the separator
    device.keyPress(kVkReturn);
    EXPECT_EQ(Reported(device, u"Result"), 104u);

    open(kTpmReturnCmd);
    device.keyPress(kVkDown);
    device.keyPress(kVkDown);
    device.keyPress(kVkEscape);
    EXPECT_EQ(Reported(device, u"Result"), 0u);
}

TEST_F(PopupMenu, AlignsToThePointAsAskedAndStaysOnTheScreen)
{
    constexpr uint32_t kCentre = 0x4, kRight = 0x8, kVCentre = 0x10, kBottom = 0x20;
    enum Edge { Left, Right, CentreX, Top, Bottom, CentreY };
    struct Case {
        uint32_t flags;
        int x, y;
        Edge horizontal;
        int hx;   // where that edge (or centre) lands
        Edge vertical;
        int vy;
    };
    const Case kCases[] = {
        {0, 10, 60, Left, 10, Top, 60},
        {kRight, 200, 60, Right, 200, Top, 60},
        {kCentre, 120, 60, CentreX, 120, Top, 60},
        {kBottom, 10, 280, Left, 10, Bottom, 280},
        {kVCentre, 10, 160, Left, 10, CentreY, 160},
        {0, 230, 300, Right, 230, Bottom, 300},   // no room right or below: it opens the other way
        {kRight, 20, 60, Left, 0, Top, 60},       // pushed back onto the screen
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " at " << c.x << "," << c.y);
        proto::WindowRecord m = open(c.flags, c.x, c.y);
        const proto::Rect& r = m.window;
        int h = c.horizontal == Left ? r.left : c.horizontal == Right ? r.right : (r.left + r.right) / 2;
        int v = c.vertical == Top ? r.top : c.vertical == Bottom ? r.bottom : (r.top + r.bottom) / 2;
        EXPECT_NEAR(h, c.hx, 1);
        EXPECT_NEAR(v, c.vy, 1);
        device.keyPress(kVkEscape);
        EXPECT_TRUE(Shown(device, u"MNU").empty());
    }
}

}  // namespace
