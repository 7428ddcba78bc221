#include "keys.h"

#include <SDL_syswm.h>

namespace window {

unsigned long X11WindowId(SDL_Window* sdlWindow)
{
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    if (SDL_GetWindowWMInfo(sdlWindow, &wm) && wm.subsystem == SDL_SYSWM_X11)
        return static_cast<unsigned long>(wm.info.x11.window);
    return 0;
}

}  // namespace window
