/*
 * Reaches past SDL into Xlib for what SDL does not expose. It unpacks raw X events that SDL
 * forwards as SDL_SYSWMEVENT to get screen points and press times, and it finds the Display and
 * Window behind an SDL window to set window-manager properties (transient owner, type, modal
 * state, class, user time, titles) and to ask for activation. When SDL's X11 driver is not
 * compiled in, the X-specific functions do nothing and return false, 0 or -1. Server errors are
 * counted and logged through process-wide handlers rather than ending the program.
 */
#include "platform/present/SdlX11.h"

#include <SDL2/SDL_syswm.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <atomic>
#include <cstdio>
#include <vector>

#include "platform/present/Backend.h"

namespace present {

bool X11RootPoint(const SDL_Event& e, int* x, int* y) {
#if defined(SDL_VIDEO_DRIVER_X11)
  // Only X11 events that SDL forwards raw carry the server's root coordinates; any other event,
  // SDL's own mouse events included, returns false and leaves x and y untouched.
  if (e.type != SDL_SYSWMEVENT || !e.syswm.msg || e.syswm.msg->subsystem != SDL_SYSWM_X11) return false;
  const XEvent& xe = e.syswm.msg->msg.x11.event;
  if (xe.type == MotionNotify) {
    *x = xe.xmotion.x_root;
    *y = xe.xmotion.y_root;
    return true;
  }
  if (xe.type == ButtonPress || xe.type == ButtonRelease) {
    *x = xe.xbutton.x_root;
    *y = xe.xbutton.y_root;
    return true;
  }
#else
  (void)e;
  (void)x;
  (void)y;
#endif
  return false;
}

unsigned long X11InputTime(const SDL_Event& e) {
#if defined(SDL_VIDEO_DRIVER_X11)
  // Only key and button presses count as input times; releases, motion and non-X events give 0.
  if (e.type != SDL_SYSWMEVENT || !e.syswm.msg || e.syswm.msg->subsystem != SDL_SYSWM_X11) return 0;
  const XEvent& xe = e.syswm.msg->msg.x11.event;
  if (xe.type == KeyPress) return xe.xkey.time;
  if (xe.type == ButtonPress) return xe.xbutton.time;
#else
  (void)e;
#endif
  return 0;
}

int X11ConnectionFd(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  // SDL_GetWindowWMInfo needs the compiled SDL version filled in first, or it fails.
  SDL_VERSION(&info.version);
  if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 && info.info.x11.display)
    return ConnectionNumber(info.info.x11.display);
#else
  (void)window;
#endif
  return -1;
}

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

struct XWin {
  ::Display* display = nullptr;
  ::Window window = 0;
};

// An empty XWin (null display) results when the window is null, is not an X11 window, or SDL
// cannot report its info; callers test display before making any Xlib call.
XWin XWindowOf(SDL_Window* w) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!w || !SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display) return {};
  return XWin{info.info.x11.display, info.info.x11.window};
}

Atom AtomOf(::Display* d, const char* name) { return XInternAtom(d, name, False); }

// Reads at most 64 atoms (the length is in 32-bit units). A missing property, or one with another
// type or format, yields an empty list. Xlib returns format-32 data as an array of long, which is
// why it is read as Atom.
std::vector<Atom> AtomList(::Display* d, ::Window w, Atom property) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<Atom> out;
  if (XGetWindowProperty(d, w, property, 0, 64, False, XA_ATOM, &type, &format, &count, &after, &data) == Success &&
      data && type == XA_ATOM && format == 32) {
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    out.assign(atoms, atoms + count);
  }
  if (data) XFree(data);
  return out;
}

// An empty list deletes the property rather than writing a zero-length one.
void PutAtoms(::Display* d, ::Window w, Atom property, const std::vector<Atom>& atoms) {
  if (atoms.empty()) {
    XDeleteProperty(d, w, property);
    return;
  }
  XChangeProperty(d, w, property, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(atoms.data()),
                  static_cast<int>(atoms.size()));
}

}  // namespace

void X11SetRole(SDL_Window* window, const X11Role& role) {
  const XWin x = XWindowOf(window);
  if (!x.display) return;
  ::Display* d = x.display;
  const XWin owner = XWindowOf(role.owner);
  // A null or non-X owner clears any earlier transient hint, so a window described again after
  // losing its owner is no longer kept above it.
  if (owner.window) XSetTransientForHint(d, x.window, owner.window);
  else XDeleteProperty(d, x.window, XA_WM_TRANSIENT_FOR);

  const Atom type = AtomOf(d, "_NET_WM_WINDOW_TYPE");
  // Replaces the whole window-type list with one atom, either dialog or normal.
  if (role.dialog) PutAtoms(d, x.window, type, {AtomOf(d, "_NET_WM_WINDOW_TYPE_DIALOG")});
  else PutAtoms(d, x.window, type, {AtomOf(d, "_NET_WM_WINDOW_TYPE_NORMAL")});

  // The other states SDL set (above, no task bar) stay.
  const Atom state = AtomOf(d, "_NET_WM_STATE"), modal = AtomOf(d, "_NET_WM_STATE_MODAL");
  std::vector<Atom> states = AtomList(d, x.window, state);
  // Erasing before appending keeps the modal atom present at most once, so repeated calls with the
  // same role do not grow the list.
  std::erase(states, modal);
  if (role.modal) states.push_back(modal);
  PutAtoms(d, x.window, state, states);

  if (!role.wmClass.empty()) {
    XClassHint hint;
    // XClassHint takes non-const char pointers, so the class is copied into two writable strings
    // that serve as both instance and class name.
    std::string name = role.wmClass, cls = role.wmClass;
    hint.res_name = name.data();
    hint.res_class = cls.data();
    XSetClassHint(d, x.window, &hint);
  }
  const Atom userTime = AtomOf(d, "_NET_WM_USER_TIME");
  // A zero time leaves any earlier _NET_WM_USER_TIME in place rather than deleting it.
  if (role.userTime) {
    const long t = static_cast<long>(role.userTime);
    XChangeProperty(d, x.window, userTime, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&t), 1);
  }
  XFlush(d);
}

void X11SetTitle(SDL_Window* window, const std::string& utf8) {
  const XWin x = XWindowOf(window);
  if (!x.display) return;
  ::Display* d = x.display;
  XChangeProperty(d, x.window, AtomOf(d, "_NET_WM_NAME"), AtomOf(d, "UTF8_STRING"), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
  std::string latin1;
  for (size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    // Sequence length comes from the UTF-8 lead byte; a stray continuation byte (0x80–0xBF) counts
    // as one byte.
    const size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    // Lead bytes 0xC0–0xC3 encode code points up to U+00FF, which Latin-1 holds: C3 A9 gives (0x03
    // << 6) | 0x29 = 0xE9. Longer sequences and other bytes above 0x7F become '?'.
    if (n == 2 && i + 1 < utf8.size() && c <= 0xC3)
      latin1 += static_cast<char>(((c & 0x1F) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F));
    else latin1 += n == 1 && c < 0x80 ? static_cast<char>(c) : '?';
    i += n;
  }
  XChangeProperty(d, x.window, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(latin1.data()), static_cast<int>(latin1.size()));
  XFlush(d);
}

bool X11WindowManagerRunning(SDL_Window* window) {
  const XWin x = XWindowOf(window);
  if (!x.display) return false;
  ::Display* d = x.display;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const Atom check = AtomOf(d, "_NET_SUPPORTING_WM_CHECK");
  bool running = false;
  // Reads one window id from the root's _NET_SUPPORTING_WM_CHECK; a nonzero id means a manager is
  // running, while a missing property means none is.
  if (XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                         &data) == Success &&
      data && type == XA_WINDOW && count == 1)
    running = *reinterpret_cast<const ::Window*>(data) != 0;
  if (data) XFree(data);
  return running;
}

void X11Activate(SDL_Window* window, unsigned long time) {
  const XWin x = XWindowOf(window);
  if (!x.display) return;
  ::Display* d = x.display;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = x.window;
  e.xclient.message_type = AtomOf(d, "_NET_ACTIVE_WINDOW");
  e.xclient.format = 32;
  e.xclient.data.l[0] = 1;  // from an application
  e.xclient.data.l[1] = static_cast<long>(time);
  // No window is named as the requester's currently active one.
  e.xclient.data.l[2] = 0;
  // Sent to the root with the substructure masks, as EWMH requires, so the window manager receives
  // the request rather than the window.
  XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XFlush(d);
}
#else
void X11SetRole(SDL_Window*, const X11Role&) {}
void X11SetTitle(SDL_Window*, const std::string&) {}
bool X11WindowManagerRunning(SDL_Window*) { return false; }
void X11Activate(SDL_Window*, unsigned long) {}
#endif

namespace {
// Atomic so the count can be read from any thread while the handler increments it.
std::atomic<int> gXErrors{0};
}  // namespace

int X11ErrorsLogged() { return gXErrors.load(); }

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

// A request about a window that went away in the meantime (a pop-up closed
// while events for it were still on their way) fails on the server; the
// default handler would end the program. It is logged and the program goes on.
int LogXError(::Display* display, XErrorEvent* e) {
  ++gXErrors;
  char text[160] = {};
  XGetErrorText(display, e->error_code, text, sizeof text);
  std::fprintf(stderr, "X error ignored: %s (request %d.%d, resource 0x%lx)\n", text, e->request_code,
               e->minor_code, static_cast<unsigned long>(e->resourceid));
  // Xlib ignores the return value, so the failed request is dropped and the program continues.
  return 0;
}

// The connection is gone (the server ended, a log-out): X's client library
// would end the process from inside the call; the program's threads are
// ended first.
int EndForLostDisplay(::Display* display) {
  std::fprintf(stderr, "The display %s went away: the program ends.\n", DisplayString(display));
  DisplayLost();
}

}  // namespace

void InstallX11ErrorHandler() {
  // Xlib's handlers are process-wide, so they cover every display connection, SDL's included.
  XSetErrorHandler(LogXError);
  XSetIOErrorHandler(EndForLostDisplay);
}
#else
void InstallX11ErrorHandler() {}
#endif

}  // namespace present
