// What a window manager reads of our windows (kind, stacking, name, class,
// icon), the requests an application makes of it, and the handling of
// errors the X server reports.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct _XDisplay;

namespace present {

using XWindowId = unsigned long;

// How a window manager is to treat a window; applied while it is not mapped.
struct X11Role {
  XWindowId owner = 0;          // WM_TRANSIENT_FOR: kept above this window
  bool dialog = false;          // _NET_WM_WINDOW_TYPE_DIALOG
  bool modal = false;           // _NET_WM_STATE_MODAL
  std::string wmClass;          // WM_CLASS (instance and class); empty: the program's name
  unsigned long userTime = 0;   // _NET_WM_USER_TIME of the input that opened it; 0: none
};
void X11SetRole(_XDisplay* d, XWindowId window, const X11Role& role);

// What a new window is, set before it is first mapped: without a frame
// (Motif hints), at its position and of a fixed size (normal hints, also
// after each resize), closed through the window manager's message, pinged,
// and where asked above the others or out of the task bar. A pop-up (a
// window that never activates) is left to no window manager at all
// (override-redirect, set at its creation) and typed as a pop-up menu.
struct X11Kind {
  bool popup = false;
  bool topmost = false;     // _NET_WM_STATE_ABOVE
  bool skipTaskbar = false; // _NET_WM_STATE_SKIP_TASKBAR and _SKIP_PAGER
};
void X11SetKind(_XDisplay* d, XWindowId window, const X11Kind& kind);
// The normal hints for a window at this place and size (the desktop may
// not resize it: what is shown follows the size the program sets).
void X11SetPlacement(_XDisplay* d, XWindowId window, int x, int y, int width, int height);

// The window's name as window managers and task bars read it: _NET_WM_NAME
// in UTF-8, and WM_NAME in Latin-1 ("?" for what it cannot hold).
void X11SetTitle(_XDisplay* d, XWindowId window, const std::string& utf8);

// The icon (_NET_WM_ICON) from square ARGB rows.
void X11SetIcon(_XDisplay* d, XWindowId window, int size, const std::vector<uint32_t>& argb);

// A window manager runs on the display's screen (_NET_SUPPORTING_WM_CHECK).
bool X11WindowManagerRunning(_XDisplay* d);

// Asks the window manager to raise the window and give it the keyboard, as
// an application does for the person's input at `time` (_NET_ACTIVE_WINDOW).
void X11Activate(_XDisplay* d, XWindowId window, unsigned long time);

// The window manager shows the window minimised (_NET_WM_STATE_HIDDEN).
bool X11Minimised(_XDisplay* d, XWindowId window);

// Makes errors the X server reports (a request about a window that no longer
// exists) a logged message instead of the end of the program, and a lost
// connection the program's orderly end (DisplayLost).
void InstallX11ErrorHandler();
// How many such errors were logged since the program started.
int X11ErrorsLogged();

}  // namespace present
