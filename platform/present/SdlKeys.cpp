/*
 * Translates SDL keycodes into the window system's virtual-key codes. Contiguous SDL ranges
 * (letters, digits, F1–F12, keypad 1–9) are mapped by offset, the remaining keys one by one in a
 * switch, and any key not listed yields 0.
 */
#include "platform/present/SdlKeys.h"

#include "platform/win/Messages.h"

namespace present {

int VirtualKeyOf(SDL_Keycode key) {
  // Letter virtual keys are the uppercase ASCII codes, so SDLK_c gives 'A' + 2 = 'C' whatever the
  // shift state.
  if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
  if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
  if (key >= SDLK_F1 && key <= SDLK_F12) return win::VK_F1 + (key - SDLK_F1);
  // Keypad 1–9 start one above VK_NUMPAD0, so SDLK_KP_3 gives VK_NUMPAD0 + 3; keypad 0 lies
  // outside this range and is handled in the switch.
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return win::VK_NUMPAD0 + 1 + (key - SDLK_KP_1);
  switch (key) {
    case SDLK_KP_0: return win::VK_NUMPAD0;
    case SDLK_BACKSPACE: return win::VK_BACK;
    case SDLK_TAB: return win::VK_TAB;
    case SDLK_RETURN: case SDLK_KP_ENTER: return win::VK_RETURN;
    case SDLK_ESCAPE: return win::VK_ESCAPE;
    case SDLK_SPACE: return win::VK_SPACE;
    case SDLK_PAGEUP: return win::VK_PRIOR;
    case SDLK_PAGEDOWN: return win::VK_NEXT;
    case SDLK_END: return win::VK_END;
    case SDLK_HOME: return win::VK_HOME;
    case SDLK_LEFT: return win::VK_LEFT;
    case SDLK_UP: return win::VK_UP;
    case SDLK_RIGHT: return win::VK_RIGHT;
    case SDLK_DOWN: return win::VK_DOWN;
    case SDLK_INSERT: return win::VK_INSERT;
    case SDLK_DELETE: return win::VK_DELETE;
    // Left and right modifiers keep their own codes instead of the shared Shift, Control and Alt
    // ones.
    case SDLK_LSHIFT: return win::VK_LSHIFT;
    case SDLK_RSHIFT: return win::VK_RSHIFT;
    case SDLK_LCTRL: return win::VK_LCONTROL;
    case SDLK_RCTRL: return win::VK_RCONTROL;
    case SDLK_LALT: return win::VK_LMENU;
    case SDLK_RALT: return win::VK_RMENU;
    case SDLK_CAPSLOCK: return win::VK_CAPITAL;
    case SDLK_PAUSE: return win::VK_PAUSE;
    case SDLK_KP_MULTIPLY: return win::VK_MULTIPLY;
    case SDLK_KP_PLUS: return win::VK_ADD;
    case SDLK_KP_MINUS: return win::VK_SUBTRACT;
    case SDLK_KP_PERIOD: return win::VK_DECIMAL;
    case SDLK_KP_DIVIDE: return win::VK_DIVIDE;
    default: return 0;
  }
}

}  // namespace present
