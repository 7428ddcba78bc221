// The smart button at the system taskbar's right end: shows what a tap will do to the program
// in front. It also keeps the overlay in step with the taskbar and the caption colour.
#pragma once

#include "look/PressTracker.h"
#include "shell/WindowObject.h"

// What the button offers for the window in front.
enum ButtonState {
    NothingInFront = 0,     // no window, or the desktop
    ProgramInFront = 1,     // an ordinary program: close or minimize
    OkWindowInFront = 2,    // a window with the caption OK button
};

class SmartButton : public WindowObject {
public:
    SmartButton();
    ~SmartButton() override;

    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

    // The poll: what the foreground window makes the button offer.
    ButtonState QueryButtonState() const;

    ButtonState buttonState;
    PressTracker tracker;   // the whole button
    PressTracker* captured; // the tracker that has the stylus, or null
    int action;             // the settings' tap action: 0 close, 1 hide or minimize

private:
    LRESULT OnCreate();
    void OnPollTimer();
    void OnCommand(WORD code);
    void OnTap();
    void Paint();

    int refreshPending;     // a paint first refreshes the title colour and the layout
};
