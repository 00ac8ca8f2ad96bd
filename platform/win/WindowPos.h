// Window geometry and z-order. A child's rectangle is kept in its parent's
// client coordinates, a top-level window's in screen coordinates. The
// non-client frame follows the style: WS_BORDER 1 pixel, WS_DLGFRAME 3,
// WS_THICKFRAME 4, WS_EX_CLIENTEDGE 2 more, and WS_CAPTION a caption bar of
// GetSystemMetrics(SM_CYCAPTION) pixels above the client area.
#pragma once

#include "platform/base/WinTypes.h"

namespace win {

using namespace win32;

// Client area: left and top are 0.
BOOL GetClientRect(HWND hwnd, RECT* out);
// Window rectangle (frame included) in screen coordinates.
BOOL GetWindowRect(HWND hwnd, RECT* out);
BOOL ClientToScreen(HWND hwnd, POINT* p);
BOOL ScreenToClient(HWND hwnd, POINT* p);
// Maps points from one window's client coordinates to another's (0: the screen).
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);
// The window rectangle that holds a client rectangle of the given styles.
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL hasMenu, DWORD exStyle);

// Moves and sizes (parent client coordinates for children, screen otherwise).
// Sends WM_MOVE and WM_SIZE for what changed; repaint invalidates the window.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
// insertAfter: HWND_TOP, HWND_BOTTOM, HWND_TOPMOST, HWND_NOTOPMOST or a
// sibling to go right below. Top-most top-level windows stay above the others.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
// Raises the window to the top of its siblings (and its top-level window to
// the top of the screen).
BOOL BringWindowToTop(HWND hwnd);

// Limits a child window to a region (window coordinates; 0 removes the limit):
// outside it the window shows what lies beneath and lets the mouse through,
// its children included. As on the original platform the window takes the
// region over (the handle is deleted). Nonzero on success.
int SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw);

// The deepest visible, enabled window whose window rectangle holds the point
// (screen coordinates): top-level windows front to back, then their children
// the same way. Disabled children are passed over in favour of their parent.
// 0 when the point is on no window.
HWND WindowFromPoint(POINT screen);
// The direct child of parent at a point of parent's client area (hidden and
// disabled ones included), parent itself when none, 0 outside the parent.
HWND ChildWindowFromPoint(HWND parent, POINT client);

}  // namespace win
