// A message box for KVSETUP's launcher, which has nothing of the installer's
// windows at hand when it cannot unpack them: drawn with the X library of
// the system, loaded when it is needed. Without a display or the library
// nothing is shown.
#pragma once

#include <string>

namespace pkstub {

// Shows `text` (UTF-8, lines split at "\n") under `title` with an OK button
// and waits until it is closed (OK, Enter, Escape or the window's close
// button). False when no box could be shown.
bool ShowPlainBox(const std::string& title, const std::string& text);

}  // namespace pkstub
