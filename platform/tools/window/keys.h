// The desktop keyboard as the device's keys: SDL key codes to CE virtual-key codes.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>

namespace window {

// The device's virtual-key code for a desktop key, or nullopt for keys the device has no use for.
// Letters give 'A'..'Z' and digits '0'..'9' whatever the shift state, as on the device.
std::optional<uint8_t> VirtualKey(SDL_Keycode key);

// The X11 window behind an SDL window, or 0 on another video system. (Kept apart: the X11
// headers define macros, such as Status, that clash with the protocol's names.)
unsigned long X11WindowId(SDL_Window* window);

}  // namespace window
