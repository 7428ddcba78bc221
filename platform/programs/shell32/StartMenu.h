// The Start menu: Today, the shortcuts kept directly in the Start Menu folder, then those of
// its Programs folder; choosing one starts it.
#pragma once

#include <windows.h>

namespace shell {

// Shows the menu at (x, y) on the screen and carries out the choice; returns when the menu
// has closed.
void ShowStartMenu(HWND owner, int x, int y);

}  // namespace shell
