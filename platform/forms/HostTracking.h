// What the framework's window procedure keeps in step for every window it
// hosts, whatever the owner's own procedure does with the message: the
// focus events of user controls as their hosts see them, and controls'
// recorded places when their windows are moved behind their backs.
#pragma once

#include "platform/base/WinTypes.h"

namespace forms {

using namespace win32;

// Before WM_SETFOCUS (gained, other: the window that lost it) or after
// WM_KILLFOCUS (other: the window that gets it, 0 for none) of hwnd: raises
// GotFocus or LostFocus on the extender of every user control around hwnd
// (hwnd included) that the focus enters or leaves.
void TrackHostFocus(HWND hwnd, bool gained, HWND other);
// After WM_MOVE of hwnd: the control that owns the window (a user control's
// extender for its window) takes the window's new place.
void TrackWindowMove(HWND hwnd);

}  // namespace forms
