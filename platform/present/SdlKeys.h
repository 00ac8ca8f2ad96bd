// Virtual-key codes of SDL keys.
#pragma once

#include <SDL2/SDL_keycode.h>

namespace present {

// 0 for keys the window system has no code for.
int VirtualKeyOf(SDL_Keycode key);

}  // namespace present
