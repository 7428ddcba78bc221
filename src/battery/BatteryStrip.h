// The battery strip: the main battery's charge as a white bar along the taskbar's top edge
// (CE 5 and later) or as a small upright gauge beside the smart button (before).
#pragma once

#include "shell/WindowObject.h"

class BatteryStrip : public WindowObject {
public:
    BatteryStrip();
    ~BatteryStrip() override;

    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

    // Polls the power status into AppState's record; true when the reading to show changed.
    bool UpdateStatus();

    // The reading last shown: the percent in bits 0 to 7, the AC-line status in bits 8 to 15.
    DWORD state;

private:
    LRESULT OnCreate();
    void OnPollTimer();
    LRESULT EraseWithTitleBrush(HDC dc);
    void Paint();
};

// The percent to show when the driver does not know it (it reports more than 100), by the
// battery flag.
BYTE PercentForUnknownCharge(BYTE batteryFlag);
