// The screen position carried by X11 pointer events, which SDL's own mouse
// events drop (they are relative to a window whose position on the server
// may lag behind while the window is being moved).
#pragma once

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_video.h>

namespace present {

// Reads the root-window point of an X11 motion or button event delivered as
// an SDL_SYSWMEVENT. False for any other event.
bool X11RootPoint(const SDL_Event& e, int* x, int* y);

// The descriptor of the X connection a window of SDL's is shown through;
// -1 when it is not shown through X.
int X11ConnectionFd(SDL_Window* window);

// Makes errors the X server reports (a request about a window that no longer
// exists) a logged message instead of the end of the program.
void InstallX11ErrorHandler();
// How many such errors were logged since the program started.
int X11ErrorsLogged();

}  // namespace present
