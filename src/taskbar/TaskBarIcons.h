// The icons the task bar draws, loaded once when its window is created and kept in AppState.
#pragma once

#include <windows.h>

#include "resources/resource.h"
#include "shell/AppState.h"

// By table entry; sizes are times the display scale.
enum TaskBarIcon {
    OverflowGlyph = 0,
    MenuGlyph = 1,
    PressedHighlight = 2,
    OverflowPressedHighlight = 3,
    ActiveHighlight = 4,
    ApplicationIcon = 5,
};
struct IconEntry {
    WORD id;
    int width, height;
};
const IconEntry kIcons[] = {
    {IDI_OVERFLOW, 8, 16},
    {IDI_MENU_BUTTON, 16, 16},
    {IDI_PRESSED_HIGHLIGHT, 20, 20},
    {IDI_OVERFLOW_PRESSED_HIGHLIGHT, 10, 20},
    {IDI_ACTIVE_HIGHLIGHT, 20, 20},
    {IDI_DKNOB, 16, 16},
};

inline void DrawTableIcon(HDC dc, int entry, int x, int y)
{
    HICON icon = AppState.taskBarIcons[entry];
    if (icon) DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL);
}
