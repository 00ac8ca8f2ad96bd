// The screen position carried by X11 pointer events, which SDL's own mouse
// events drop (they are relative to a window whose position on the server
// may lag behind while the window is being moved).
#pragma once

#include <SDL2/SDL_events.h>

namespace present {

// Reads the root-window point of an X11 motion or button event delivered as
// an SDL_SYSWMEVENT. False for any other event.
bool X11RootPoint(const SDL_Event& e, int* x, int* y);

// Makes errors the X server reports (a request about a window that no longer
// exists) a logged message instead of the end of the program.
void InstallX11ErrorHandler();

}  // namespace present
