#include "look/PressTracker.h"

#include "shell/AppState.h"

#include <type_traits>

static_assert(std::is_trivial<PressTracker>::value,
              "the task bar zero-fills its trackers and moves them by copying their bytes");

BOOL PressTracker::Setup(const RECT& spot, HWND ownerWindow, UINT command, BOOL hold)
{
    rect = spot;
    owner = ownerWindow;
    commandId = command;
    holdEnabled = hold;
    return TRUE;
}

void PressTracker::Enable(BOOL flag)
{
    if (!flag)
        pressState = kPressDisabled;
    else if (pressState == kPressDisabled)
        pressState = kPressNormal;
}

BOOL PressTracker::HitTest(int x, int y) const
{
    POINT point = {x, y};
    return pressState != kPressDisabled && PtInRect(&rect, point);
}

int PressTracker::Press(int x, int y)
{
    if (!HitTest(x, y)) return 0;
    armed = TRUE;
    pressState = kPressPressed;
    InvalidateRect(owner, &rect, TRUE);
    SetCapture(owner);
    if (holdEnabled) {
        // Setting it again while it runs starts its period afresh.
        holdTicks = 1;
        SetTimer(owner, kHoldTimer, UINT(AppState.holdDelay), nullptr);
    }
    return 1;
}

int PressTracker::Move(int x, int y)
{
    if (!armed) return 0;
    // A disabled tracker reads as outside, so a move returns it to normal.
    const int inside = HitTest(x, y) ? kPressPressed : kPressNormal;
    if (inside != pressState) {
        pressState = inside;
        InvalidateRect(owner, &rect, TRUE);
    }
    return 1;
}

int PressTracker::Release(int x, int y)
{
    if (!armed) return 0;
    const BOOL inside = HitTest(x, y);
    if (pressState == kPressPressed) pressState = kPressNormal;
    ReleaseCapture();
    if (inside) PostMessageW(owner, WM_COMMAND, MAKEWPARAM(LOWORD(commandId), kTapCode), 0);
    InvalidateRect(owner, &rect, TRUE);
    if (holdTicks) {
        KillTimer(owner, kHoldTimer);
        holdTicks = 0;
    }
    return 0;
}

int PressTracker::HoldTick()
{
    if (holdTicks) ++holdTicks;
    // The first tick after the press brings it to 2: one hold delay has passed.
    if (holdTicks < 2) return 0;
    // Ends the press outside every hot spot, so no tap goes with the tap-and-hold.
    Release(-1, -1);
    PostMessageW(owner, WM_COMMAND, MAKEWPARAM(LOWORD(commandId), kTapAndHoldCode), 0);
    KillTimer(owner, kHoldTimer);
    holdTicks = 0;
    return 1;
}

void TrackerButtonDown(PressTracker** captured, PressTracker* spots, int count, int x, int y)
{
    if (*captured) {
        if ((*captured)->Press(x, y)) return;
        *captured = nullptr;
    }
    for (int i = 0; i < count; ++i) {
        if (!spots[i].HitTest(x, y)) continue;
        if (spots[i].Press(x, y)) *captured = &spots[i];
        return;
    }
}

void TrackerMouseMove(PressTracker** captured, int x, int y)
{
    if (*captured && !(*captured)->Move(x, y)) *captured = nullptr;
}

void TrackerButtonUp(PressTracker** captured, int x, int y)
{
    if (!*captured) return;
    (*captured)->Release(x, y);
    *captured = nullptr;
}

void TrackerHoldTimer(PressTracker** captured)
{
    // After the tap-and-hold the stylus is lifted onto no tracker, so it posts nothing more.
    if (*captured && (*captured)->HoldTick()) *captured = nullptr;
}
