#include "geometry.h"

#include <algorithm>
#include <cstdint>

namespace window {

int DefaultScale(Size screen)
{
    return std::min(screen.width, screen.height) >= 480 ? 1 : 2;
}

Size WindowSize(Size screen, int scale)
{
    return {screen.width * scale, screen.height * scale};
}

namespace {

// The screen column (or row) under window coordinate v of a window `window` long.
int Along(int v, int window, int screen)
{
    if (window <= 0 || screen <= 0 || v < 0) return 0;
    int64_t at = int64_t(v) * screen / window;
    return int(std::min<int64_t>(at, screen - 1));
}

}  // namespace

Point ScreenPoint(Point inWindow, Size window, Size screen)
{
    return {Along(inWindow.x, window.width, screen.width),
            Along(inWindow.y, window.height, screen.height)};
}

}  // namespace window
