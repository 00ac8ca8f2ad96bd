// Virtual-key codes and typed characters of X key events.
#pragma once

#include <string>

namespace present {

// The virtual key of a key whose unshifted keysym is `keysym` and whose
// keypad keysym (the key's second one, with Num Lock) is `keypad`; 0 for
// keys the window system has no code for.
int VirtualKeyOf(unsigned long keysym, unsigned long keypad = 0);

// The control character a key brings (Return, Backspace, Tab, Escape), which
// text input does not report; 0 for others.
int ControlCharOf(unsigned long keysym);

// The character a keysym stands for where no input method turns keys into
// text: Latin-1 keysyms and Unicode ones; 0 for others.
char32_t CharOfKeysym(unsigned long keysym);

}  // namespace present
