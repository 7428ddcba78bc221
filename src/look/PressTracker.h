// One stylus hot spot of an overlay window. The tracker follows a press from stylus-down to
// stylus-up, keeps the pressed look in step with the stylus, and posts the press to its owner as
// WM_COMMAND: the hot spot's id in the low word, 0 in the high word for a tap and 1 for a
// tap-and-hold.
//
// The record is plain data: a zero-filled one is a fresh, enabled tracker with an empty hot spot,
// and trackers may be moved by copying their bytes.
#pragma once

#include <windows.h>

// The owner's hold timer: WM_TIMER with this id, one hold delay after the press.
const UINT_PTR kHoldTimer = 100;

// What the pressed look of a hot spot is.
const int kPressNormal = 0;
const int kPressPressed = 1;     // the stylus is down inside the hot spot
const int kPressDisabled = 3;

// Notification codes of the posted WM_COMMAND.
const WORD kTapCode = 0;
const WORD kTapAndHoldCode = 1;

struct PressTracker {
    BOOL armed;          // 0 until the first press; move and release do nothing before it
    int pressState;      // kPressNormal, kPressPressed or kPressDisabled
    HWND owner;          // gets the repaints, the capture, the hold timer and the commands
    UINT commandId;      // low 16 bits: the WM_COMMAND identifier
    int holdTicks;       // 0 with no tap-and-hold pending, else 1 + hold timer ticks
    RECT rect;           // the hot spot, in the owner's client coordinates
    BOOL holdEnabled;    // the hot spot reports tap-and-hold

    // Takes the hot spot; the press state stays as it is.
    BOOL Setup(const RECT& spot, HWND ownerWindow, UINT command, BOOL hold);
    // 0 disables the hot spot; non-zero enables a disabled one and leaves any other state.
    void Enable(BOOL flag);
    // Whether an enabled hot spot holds the point.
    BOOL HitTest(int x, int y) const;

    // 1 when the press landed in the hot spot, which then owns the stylus.
    int Press(int x, int y);
    // 1 while the tracker is armed, so that the owner keeps routing the press to it.
    int Move(int x, int y);
    // Ends the press; a release inside posts the tap. Always 0.
    int Release(int x, int y);
    // A tick of the hold timer: 1 when it ended the press with the tap-and-hold.
    int HoldTick();

    RECT GetRect() const { return rect; }
    int GetState() const { return pressState; }
};

// The owner's side of a press, for owners with one or more hot spots. captured is the tracker
// that has the stylus, or null; the first hot spot in spots that holds the point takes a new
// press.
void TrackerButtonDown(PressTracker** captured, PressTracker* spots, int count, int x, int y);
void TrackerMouseMove(PressTracker** captured, int x, int y);
void TrackerButtonUp(PressTracker** captured, int x, int y);
void TrackerHoldTimer(PressTracker** captured);
