// Window objects and their windows: binding, unbinding and destruction.
#include "fake_platform.h"

#include "look/SmartButton.h"
#include "shell/AppState.h"
#include "taskbar/TaskBarWindow.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const HWND kWindow = fake::Window(0xA1);

LRESULT Create(WindowObject& object, HWND hwnd)
{
    CREATESTRUCTW create = {};
    create.lpCreateParams = &object;
    return SharedWindowProc(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create));
}

size_t Count(const std::vector<std::pair<HWND, UINT_PTR>>& calls, HWND hwnd, UINT_PTR id)
{
    return size_t(std::count(calls.begin(), calls.end(), std::make_pair(hwnd, id)));
}

class WindowObjects : public testing::Test {
protected:
    void SetUp() override { fake::Reset(); }
};

TEST_F(WindowObjects, AnObjectHasItsHandleDuringItsOwnCreation)
{
    SmartButton button;
    // Before WM_CREATE the window has no object: the default procedure answers.
    SharedWindowProc(kWindow, WM_SETTEXT, 0, 0);
    EXPECT_EQ(fake::Device().defaultHandled, std::vector<UINT>{WM_SETTEXT});

    EXPECT_EQ(Create(button, kWindow), 0);
    EXPECT_EQ(button.Handle(), kWindow);
    // The button started its poll on its own handle while handling WM_CREATE.
    EXPECT_EQ(Count(fake::Device().timersSet, kWindow, 1), 1u);
    EXPECT_EQ(fake::Device().userData[kWindow], reinterpret_cast<LONG_PTR>(&button));
    EXPECT_EQ(SharedWindowProc(kWindow, WM_ERASEBKGND, 0, 0), 1);   // the object's own answer
}

TEST_F(WindowObjects, DestroyingTheObjectDestroysItsWindowOnce)
{
    {
        SmartButton button;
        Create(button, kWindow);
    }
    EXPECT_EQ(fake::Device().destroyed, std::vector<HWND>{kWindow});
    EXPECT_EQ(Count(fake::Device().timersKilled, kWindow, 1), 1u);   // its WM_DESTROY ran once
    EXPECT_EQ(fake::Device().userData[kWindow], 0);

    // Messages after WM_DESTROY find no object.
    fake::Device().defaultHandled.clear();
    SharedWindowProc(kWindow, WM_PAINT, 0, 0);
    EXPECT_EQ(fake::Device().defaultHandled, std::vector<UINT>{WM_PAINT});
}

TEST_F(WindowObjects, AWindowDestroyedFromOutsideIsNotDestroyedAgain)
{
    {
        TaskBarWindow bar;
        Create(bar, kWindow);
        // WM_CLOSE from another process: the default handling destroys the window.
        SharedWindowProc(kWindow, WM_DESTROY, 0, 0);
        EXPECT_EQ(bar.Handle(), nullptr);
    }
    EXPECT_TRUE(fake::Device().destroyed.empty());
    EXPECT_EQ(Count(fake::Device().timersKilled, kWindow, 1), 1u);
}

TEST_F(WindowObjects, ShowKeepsVisibilityAndTheEnabledStateTogether)
{
    TaskBarWindow bar;
    Create(bar, kWindow);
    bar.Show(FALSE);
    EXPECT_FALSE(bar.IsShown());
    bar.Show(TRUE);
    EXPECT_TRUE(bar.IsShown());
    const std::vector<std::pair<HWND, int>> shown = {{kWindow, SW_HIDE}, {kWindow, SW_SHOW}};
    EXPECT_EQ(fake::Device().shown, shown);
}

}  // namespace
