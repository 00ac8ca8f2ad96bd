/*
 * Turns X keysyms into virtual-key codes, control characters and Unicode characters. VirtualKeyOf
 * tries letter, digit and function-key ranges first, then the keypad through both keysyms, then a
 * table of named keys.
 */
#include "platform/present/X11Keys.h"

#include <X11/keysym.h>

#include "platform/win/Messages.h"

namespace present {

namespace {

// Keypad digits map in order, so XK_KP_7 gives VK_NUMPAD0 + 7. The decimal point and the separator
// both give VK_DECIMAL. 0 means the keysym is not one of these.
int KeypadKeyOf(unsigned long keypad) {
  if (keypad >= XK_KP_0 && keypad <= XK_KP_9) return win::VK_NUMPAD0 + static_cast<int>(keypad - XK_KP_0);
  if (keypad == XK_KP_Decimal || keypad == XK_KP_Separator) return win::VK_DECIMAL;
  return 0;
}

}  // namespace

int VirtualKeyOf(unsigned long keysym, unsigned long keypad) {
  // A letter of either case gives its uppercase ASCII code. F1 to F12 follow in order, so XK_F5
  // gives VK_F1 + 4.
  if (keysym >= XK_a && keysym <= XK_z) return 'A' + static_cast<int>(keysym - XK_a);
  if (keysym >= XK_A && keysym <= XK_Z) return 'A' + static_cast<int>(keysym - XK_A);
  if (keysym >= XK_0 && keysym <= XK_9) return '0' + static_cast<int>(keysym - XK_0);
  if (keysym >= XK_F1 && keysym <= XK_F12) return win::VK_F1 + static_cast<int>(keysym - XK_F1);
  // A keypad digit is the same key with Num Lock on or off.
  if (int k = KeypadKeyOf(keypad)) return k;
  if (int k = KeypadKeyOf(keysym)) return k;
  switch (keysym) {
    case XK_BackSpace: return win::VK_BACK;
    case XK_Tab: case XK_ISO_Left_Tab: return win::VK_TAB;
    case XK_Return: case XK_KP_Enter: return win::VK_RETURN;
    case XK_Escape: return win::VK_ESCAPE;
    case XK_space: return win::VK_SPACE;
    case XK_Prior: return win::VK_PRIOR;
    case XK_Next: return win::VK_NEXT;
    case XK_End: return win::VK_END;
    case XK_Home: return win::VK_HOME;
    case XK_Left: return win::VK_LEFT;
    case XK_Up: return win::VK_UP;
    case XK_Right: return win::VK_RIGHT;
    case XK_Down: return win::VK_DOWN;
    case XK_Insert: return win::VK_INSERT;
    case XK_Delete: return win::VK_DELETE;
    case XK_Shift_L: return win::VK_LSHIFT;
    case XK_Shift_R: return win::VK_RSHIFT;
    case XK_Control_L: return win::VK_LCONTROL;
    case XK_Control_R: return win::VK_RCONTROL;
    case XK_Alt_L: case XK_Meta_L: return win::VK_LMENU;
    // ISO_Level3_Shift (AltGr) counts as right Alt.
    case XK_Alt_R: case XK_Meta_R: case XK_ISO_Level3_Shift: return win::VK_RMENU;
    case XK_Caps_Lock: return win::VK_CAPITAL;
    case XK_Pause: return win::VK_PAUSE;
    case XK_KP_Multiply: return win::VK_MULTIPLY;
    case XK_KP_Add: return win::VK_ADD;
    case XK_KP_Subtract: return win::VK_SUBTRACT;
    case XK_KP_Divide: return win::VK_DIVIDE;
    default: return 0;
  }
}

// Return and keypad Enter both give '\r', and ISO_Left_Tab (Shift+Tab) gives '\t'.
int ControlCharOf(unsigned long keysym) {
  switch (keysym) {
    case XK_Return: case XK_KP_Enter: return '\r';
    case XK_BackSpace: return '\b';
    case XK_Tab: case XK_ISO_Left_Tab: return '\t';
    case XK_Escape: return 27;
    default: return 0;
  }
}

char32_t CharOfKeysym(unsigned long keysym) {
  // Latin-1 keysyms equal their code point. A keysym with 0x01 in its top byte carries its Unicode
  // code point in the low 24 bits, so 0x010020AC gives U+20AC.
  if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF)) return static_cast<char32_t>(keysym);
  if ((keysym & 0xFF000000UL) == 0x01000000UL) return static_cast<char32_t>(keysym & 0x00FFFFFFUL);
  return 0;
}

}  // namespace present
