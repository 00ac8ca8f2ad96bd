// What SDL leaves out under X: the screen position carried by pointer events
// (SDL's own mouse events are relative to a window whose position on the
// server may lag behind while the window is being moved), the time of the
// person's last input, and the hints a window manager reads to place and
// stack dialogs.
#pragma once

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_video.h>

#include <cstdint>
#include <string>

namespace present {

// Reads the root-window point of an X11 motion or button event delivered as
// an SDL_SYSWMEVENT. False for any other event.
bool X11RootPoint(const SDL_Event& e, int* x, int* y);

// The descriptor of the X connection a window of SDL's is shown through;
// -1 when it is not shown through X.
int X11ConnectionFd(SDL_Window* window);

// The server time of an X11 key or button press delivered as an
// SDL_SYSWMEVENT; 0 for any other event.
unsigned long X11InputTime(const SDL_Event& e);

// How a window manager is to treat a window; applied while it is not mapped.
struct X11Role {
  SDL_Window* owner = nullptr;  // WM_TRANSIENT_FOR: kept above this window
  bool dialog = false;          // _NET_WM_WINDOW_TYPE_DIALOG
  bool modal = false;           // _NET_WM_STATE_MODAL
  std::string wmClass;          // WM_CLASS (instance and class); empty: SDL's
  unsigned long userTime = 0;   // _NET_WM_USER_TIME of the input that opened it; 0: none
};
void X11SetRole(SDL_Window* window, const X11Role& role);

// The window's name as window managers and task bars read it: _NET_WM_NAME
// in UTF-8, and WM_NAME in Latin-1 ("?" for what it cannot hold). SDL's own
// title leaves both wrong for a title beyond ASCII in the C locale.
void X11SetTitle(SDL_Window* window, const std::string& utf8);

// A window manager runs on the window's screen (_NET_SUPPORTING_WM_CHECK).
bool X11WindowManagerRunning(SDL_Window* window);

// Asks the window manager to raise the window and give it the keyboard, as
// an application does for the person's input at `time` (_NET_ACTIVE_WINDOW).
void X11Activate(SDL_Window* window, unsigned long time);

// Makes errors the X server reports (a request about a window that no longer
// exists) a logged message instead of the end of the program.
void InstallX11ErrorHandler();
// How many such errors were logged since the program started.
int X11ErrorsLogged();

}  // namespace present
