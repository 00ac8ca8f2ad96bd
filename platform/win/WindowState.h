// Minimised and modal top-level windows. ShowWindow with SW_MINIMIZE, SW_SHOWMINIMIZED
// or SW_SHOWMINNOACTIVE minimises a top-level window (it stays visible and
// gets WM_SIZE with SIZE_MINIMIZED); SW_RESTORE, SW_SHOWNORMAL and
// SW_SHOWMAXIMIZED bring it back (WM_SIZE with SIZE_RESTORED and its client
// size).
#pragma once

#include "platform/base/WinTypes.h"

namespace win {

using namespace win32;

inline constexpr WPARAM SIZE_MINIMIZED = 1;

// A minimised top-level window.
BOOL IsIconic(HWND hwnd);

// A top-level window shown modally: the other windows wait until it goes.
// Set by whoever runs its modal loop, read by the display (a window manager
// keeps such a window above its owner).
void SetModalState(HWND hwnd, bool modal);
bool IsModalWindow(HWND hwnd);

}  // namespace win
