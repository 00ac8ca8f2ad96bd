// Presentation backends: what shows the top-level windows of the window
// system and feeds input into it. The headless backend shows nothing (tests
// and runs without a display); the X11 backend opens one real window per
// visible top-level window.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/Surface.h"
#include "platform/win/Display.h"

namespace present {

using namespace win32;

class Backend : public win::Display {
 public:
  // The pixels the backend shows for a top-level window now: for the X11
  // backend what was last uploaded to the real window, for the headless one
  // the composed frame. Null for a window that is not shown.
  virtual std::shared_ptr<gdi::Surface> shownPixels(HWND topLevel) = 0;
  virtual const char* name() const = 0;
};

// What a desktop shows of every window of the program: the program's name
// (the title of a window without a caption), the class that its desktop
// entry names (StartupWMClass) and the icon (square, ARGB rows). Taken by
// windows that appear after it is set.
struct Identity {
  std::string name;
  std::string windowClass;
  int iconSize = 0;
  std::vector<uint32_t> iconArgb;
};
void SetIdentity(Identity identity);
const Identity& CurrentIdentity();

// HeadlessLive: headless, with modal windows and menus answered by queued input.
enum class BackendKind { Auto, Headless, X11, HeadlessLive };

// A display is present when $DISPLAY is set (an X server, or a Wayland
// desktop's X server); tests ($KV_TEST set) count as having none.
bool DisplayAvailable();

// Creates the backend and installs it as the window system's display. Auto
// takes X11 when a display is available, else headless; an X11 backend that
// cannot start falls back to headless (error says why, when given).
std::shared_ptr<Backend> StartBackend(BackendKind kind = BackendKind::Auto, std::string* error = nullptr);
// Uninstalls and closes the current backend.
void StopBackend();

// For a program that runs threads: keeps the libraries it loads (the web
// engine's) from forking a session bus launcher when the environment names
// no bus and the user has none (a bus launched for the program alone offers
// nothing to it). A child forked while another thread holds a library's
// lock can hang on it. Call while the program has no other thread. The
// address set for it is left out of the environment of the programs it
// starts (*set tells whether it was set). False when a launch may happen
// all the same (an address that asks for a bus to be launched).
bool KeepSessionBusFromLaunching(bool* set = nullptr);

// Lets the X library keep the compose table it reads for text input (dead
// keys, compose sequences) in the program's cache folder, compiled, so that
// a later start maps it instead of parsing the locale's table again (about
// 15 ms when the input method opens). Leaves a folder the user set
// ($XCOMPOSECACHE) alone, and the programs it starts keep the user's. The X
// library uses none for the superuser. Call while the program has no other
// thread (it sets the environment). Whether it set the folder.
bool CacheComposeTable();

// Who made memory ahead for window pictures shared with the display hears
// here when the backend finds it shares none (a server without memory
// files, a remote one, Wayland): it may free that memory. Called on the
// thread of the backend; null unsets it.
void OnPicturesNotShared(std::function<void()> handler);
// For the backend: tells the handler, once.
void PicturesNotShared();

// Who runs threads that use what the process's exit destroys hears here
// when the display goes away under the program, before the process ends
// (status 1): it ends and joins them. Null unsets it.
void OnDisplayLost(std::function<void()> handler);
// For the backend: tells the handler, then ends the process.
[[noreturn]] void DisplayLost();

}  // namespace present
