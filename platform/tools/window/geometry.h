// Where the device's screen stands in the emulator window, and where a point of the window falls
// on the screen. Kept free of SDL so that it can be checked on its own.
#pragma once

namespace window {

struct Size {
    int width = 0, height = 0;
};
struct Point {
    int x = 0, y = 0;
};

// The scale the window shows a screen at when none is asked for: QVGA screens doubled, VGA
// ones as they are. Chosen by the shorter side, so that a screen keeps its scale as it turns.
int DefaultScale(Size screen);

// The window's size for a screen at a scale.
Size WindowSize(Size screen, int scale);

// The screen pixel under a point of the window. The screen's picture fills the whole window
// (stretched when the window is not the size asked for, as while a resize is on its way), so a
// point maps in proportion; a point past the window's edge, as in a drag that left the window,
// holds to the screen's edge. A screen or window without area gives (0, 0).
Point ScreenPoint(Point inWindow, Size window, Size screen);

}  // namespace window
