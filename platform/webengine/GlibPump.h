// GLib's default main context run from the program's message loop: its file
// descriptors and its next timeout are watched through one epoll descriptor
// (with a timerfd for the timeout) registered as a wait source, so the loop
// sleeps until GLib has work and never spins.
#pragma once

#include <functional>

namespace webengine {

// Takes ownership of the default main context for this (the window) thread
// and starts watching it; calling it again does nothing. False when the
// context is owned by another thread or the descriptors cannot be made.
bool AttachGlibPump();
// Dispatches whatever GLib has ready now (also run by the wait source).
void RunGlibOnce();
// Runs `call` once the current dispatch has returned: code called from
// GLib's sources hands the host's handlers over this way, so that a handler
// that pumps the message loop does not re-enter GLib's dispatch.
void Defer(std::function<void()> call);
// Registers the wait source again after the window system was reset (tests).
void RewatchGlibPump();
// Stops watching (the context keeps its sources).
void DetachGlibPump();

}  // namespace webengine
