// Where the program's three windows sit inside the system taskbar, and how they follow it.
#pragma once

#include <windows.h>

// A window's place in the taskbar's client coordinates.
struct Placement {
    int x, y, width, height;
};

// W and H are the right and bottom of the taskbar's client rectangle.
Placement SmartButtonPlacement(int W, int H, int scale, UINT osVersion);
Placement BatteryStripPlacement(int W, int H, int scale, UINT osVersion);
Placement TaskBarPlacement(int W, int H, int scale, UINT osVersion, int reserve);

// The room, in pixels, the task bar leaves at the right for the system's clock and icons.
// Reads the clock style from the system settings while ClockStyle is -1.
int RightSideReserve();

// Moves the windows when the taskbar's width or the right-side reserve has changed.
void Relayout();
