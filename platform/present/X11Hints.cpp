/*
 * Writes the properties and hints a window manager reads of a window, asks it to activate a
 * window, reads back what it reports, and installs the process's handlers for X errors. Lists of
 * atoms and numbers go through three helpers that read or replace whole 32-bit properties. Atoms
 * are looked up by name on each call. X11SetKind writes the whole _NET_WM_STATE list. X11SetRole,
 * run after it, changes only the modal entry and keeps the rest. Server errors are counted in an
 * atomic counter that X11ErrorsLogged reads.
 */
#include "platform/present/X11Hints.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

#include "platform/present/Backend.h"

namespace present {

namespace {

// Xlib keeps the atoms it was told in a cache of the connection: a name
// asked for again costs no round trip.
Atom AtomOf(::Display* d, const char* name) { return XInternAtom(d, name, False); }

// Yields an empty vector when the property is missing, is of another type or format, or cannot be
// read. The length argument counts 32-bit units, so at most the first 64 atoms come back.
std::vector<Atom> AtomList(::Display* d, ::Window w, Atom property) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<Atom> out;
  if (XGetWindowProperty(d, w, property, 0, 64, False, XA_ATOM, &type, &format, &count, &after, &data) == Success &&
      data && type == XA_ATOM && format == 32) {
    // For format 32 Xlib hands the data back as an array of longs the size of Atom, so it can be
    // read as Atoms directly.
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    out.assign(atoms, atoms + count);
  }
  if (data) XFree(data);
  return out;
}

// An empty list removes the property instead of writing one of length zero, so a reader finds no
// property at all.
void PutAtoms(::Display* d, ::Window w, Atom property, const std::vector<Atom>& atoms) {
  if (atoms.empty()) {
    XDeleteProperty(d, w, property);
    return;
  }
  XChangeProperty(d, w, property, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(atoms.data()),
                  static_cast<int>(atoms.size()));
}

// Replaces the whole property. Unlike PutAtoms, an empty vector writes a property of length zero.
void PutCardinals(::Display* d, ::Window w, Atom property, const std::vector<long>& values) {
  XChangeProperty(d, w, property, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(values.data()), static_cast<int>(values.size()));
}

// Gives the executable's file name, or "program" where the link cannot be read. readlink adds no
// terminator, so n bounds the string. With no '/' in the path, find_last_of gives npos, and npos +
// 1 wraps to 0, which keeps the whole name.
std::string ProgramName() {
  char path[4096];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "program";
  const std::string whole(path, static_cast<size_t>(n));
  return whole.substr(whole.find_last_of('/') + 1);
}

}  // namespace

void X11SetKind(::Display* d, XWindowId window, const X11Kind& kind) {
  // Motif's hints: no decorations.
  const long motif[5] = {2, 0, 0, 0, 0};
  // The first value marks only the decorations field as given, and the decorations (the third
  // value) are 0. The property's type is its own atom.
  const Atom motifAtom = AtomOf(d, "_MOTIF_WM_HINTS");
  XChangeProperty(d, window, motifAtom, motifAtom, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(motif),
                  5);
  XWMHints hints{};
  hints.flags = InputHint | StateHint;
  // A pop-up asks the window manager never to give it the keyboard.
  hints.input = kind.popup ? False : True;
  hints.initial_state = NormalState;
  XSetWMHints(d, window, &hints);
  // With WM_DELETE_WINDOW the window manager sends a close message instead of ending the
  // connection. _NET_WM_PING lets it ask whether the program still answers.
  Atom protocols[2] = {AtomOf(d, "WM_DELETE_WINDOW"), AtomOf(d, "_NET_WM_PING")};
  XSetWMProtocols(d, window, protocols, 2);
  PutCardinals(d, window, AtomOf(d, "_NET_WM_PID"), {static_cast<long>(::getpid())});
  // This list replaces any earlier one. A plain window gives an empty list, which deletes the
  // property. With topmost and skipTaskbar set, the list is ABOVE, SKIP_TASKBAR, SKIP_PAGER in
  // that order.
  std::vector<Atom> states;
  if (kind.topmost) states.push_back(AtomOf(d, "_NET_WM_STATE_ABOVE"));
  if (kind.skipTaskbar) {
    states.push_back(AtomOf(d, "_NET_WM_STATE_SKIP_TASKBAR"));
    states.push_back(AtomOf(d, "_NET_WM_STATE_SKIP_PAGER"));
  }
  PutAtoms(d, window, AtomOf(d, "_NET_WM_STATE"), states);
  PutAtoms(d, window, AtomOf(d, "_NET_WM_WINDOW_TYPE"),
           {AtomOf(d, kind.popup ? "_NET_WM_WINDOW_TYPE_POPUP_MENU" : "_NET_WM_WINDOW_TYPE_NORMAL")});
}

void X11SetPlacement(::Display* d, XWindowId window, int x, int y, int width, int height) {
  // XAllocSizeHints zeroes the structure. If it fails, no hints are written.
  XSizeHints* hints = XAllocSizeHints();
  if (!hints) return;
  // Equal minimum and maximum sizes pin the window at width × height. USPosition and PPosition ask
  // the window manager to keep x and y.
  hints->flags = USPosition | PPosition | PMinSize | PMaxSize;
  hints->x = x;
  hints->y = y;
  hints->min_width = hints->max_width = width;
  hints->min_height = hints->max_height = height;
  XSetWMNormalHints(d, window, hints);
  XFree(hints);
}

void X11SetRole(::Display* d, XWindowId window, const X11Role& role) {
  // When owner is 0 the property is removed, so an earlier owner no longer applies.
  if (role.owner) XSetTransientForHint(d, window, role.owner);
  else XDeleteProperty(d, window, XA_WM_TRANSIENT_FOR);

  // This replaces the type X11SetKind wrote, so a pop-up's POPUP_MENU type becomes DIALOG or
  // NORMAL here.
  const Atom type = AtomOf(d, "_NET_WM_WINDOW_TYPE");
  if (role.dialog) PutAtoms(d, window, type, {AtomOf(d, "_NET_WM_WINDOW_TYPE_DIALOG")});
  else PutAtoms(d, window, type, {AtomOf(d, "_NET_WM_WINDOW_TYPE_NORMAL")});

  // The other states of its kind (above, no task bar) stay.
  const Atom state = AtomOf(d, "_NET_WM_STATE"), modal = AtomOf(d, "_NET_WM_STATE_MODAL");
  // The modal atom is erased before it is added back. This keeps it from appearing twice on a
  // repeated call, and drops it when role.modal turns false.
  std::vector<Atom> states = AtomList(d, window, state);
  std::erase(states, modal);
  if (role.modal) states.push_back(modal);
  PutAtoms(d, window, state, states);

  // Instance and class get the same text. They are held in separate strings because XClassHint
  // takes non-const char pointers.
  std::string name = role.wmClass.empty() ? ProgramName() : role.wmClass, cls = name;
  XClassHint hint;
  hint.res_name = name.data();
  hint.res_class = cls.data();
  XSetClassHint(d, window, &hint);
  // A userTime of 0 writes nothing, so any value written earlier stays.
  if (role.userTime) PutCardinals(d, window, AtomOf(d, "_NET_WM_USER_TIME"), {static_cast<long>(role.userTime)});
}

void X11SetTitle(::Display* d, XWindowId window, const std::string& utf8) {
  XChangeProperty(d, window, AtomOf(d, "_NET_WM_NAME"), AtomOf(d, "UTF8_STRING"), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
  std::string latin1;
  // WM_NAME is Latin-1. Each UTF-8 sequence is skipped by the length its lead byte gives. Only
  // two-byte sequences led by a byte up to 0xC3 become one byte, ASCII passes through, and
  // everything else, including a stray continuation byte, becomes '?'. For example, "ü" is C3 BC,
  // and ((0xC3 & 0x1F) << 6) | (0xBC & 0x3F) = 0xC0 | 0x3C = 0xFC.
  for (size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    const size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (n == 2 && i + 1 < utf8.size() && c <= 0xC3)
      latin1 += static_cast<char>(((c & 0x1F) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F));
    else latin1 += n == 1 && c < 0x80 ? static_cast<char>(c) : '?';
    i += n;
  }
  XChangeProperty(d, window, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(latin1.data()), static_cast<int>(latin1.size()));
}

void X11SetIcon(::Display* d, XWindowId window, int size, const std::vector<uint32_t>& argb) {
  // Nothing is written unless argb holds exactly size × size pixels. Size 2 with four pixels
  // writes 2, 2 and the four words: six values.
  if (size <= 0 || argb.size() != static_cast<size_t>(size) * static_cast<size_t>(size)) return;
  // Format 32 travels as longs on the client side.
  std::vector<long> values;
  values.reserve(argb.size() + 2);
  values.push_back(size);
  values.push_back(size);
  for (uint32_t p : argb) values.push_back(static_cast<long>(p));
  PutCardinals(d, window, AtomOf(d, "_NET_WM_ICON"), values);
}

bool X11WindowManagerRunning(::Display* d) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const Atom check = AtomOf(d, "_NET_SUPPORTING_WM_CHECK");
  bool running = false;
  // Only one window id is asked for. A missing property, one of another type, or window 0 all
  // count as no window manager.
  if (XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                         &data) == Success &&
      data && type == XA_WINDOW && count == 1)
    running = *reinterpret_cast<const ::Window*>(data) != 0;
  if (data) XFree(data);
  return running;
}

// The message goes to the root window with the substructure masks, which is where a window manager
// takes such requests. l[2], the requester's active window, stays 0.
void X11Activate(::Display* d, XWindowId window, unsigned long time) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = AtomOf(d, "_NET_ACTIVE_WINDOW");
  e.xclient.format = 32;
  e.xclient.data.l[0] = 1;  // from an application
  e.xclient.data.l[1] = static_cast<long>(time);
  e.xclient.data.l[2] = 0;
  XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
}

// Reads the state list on every call. The result is true only where the window manager has put
// HIDDEN among the first 64 entries.
bool X11Minimised(::Display* d, XWindowId window) {
  const Atom hidden = AtomOf(d, "_NET_WM_STATE_HIDDEN");
  for (Atom a : AtomList(d, window, AtomOf(d, "_NET_WM_STATE")))
    if (a == hidden) return true;
  return false;
}

namespace {

std::atomic<int> gXErrors{0};

// A request about a window that went away in the meantime (a pop-up closed
// while events for it were still on their way) fails on the server; the
// default handler would end the program. It is logged and the program goes on.
int LogXError(::Display* display, XErrorEvent* e) {
  ++gXErrors;
  char text[160] = {};
  XGetErrorText(display, e->error_code, text, sizeof text);
  std::fprintf(stderr, "X error ignored: %s (request %d.%d, resource 0x%lx)\n", text, e->request_code,
               e->minor_code, static_cast<unsigned long>(e->resourceid));
  // Xlib ignores the returned value; the failed request is simply dropped.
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

int X11ErrorsLogged() { return gXErrors.load(); }

// Both handlers apply to the whole process, so every display connection it opens uses them.
void InstallX11ErrorHandler() {
  XSetErrorHandler(LogXError);
  XSetIOErrorHandler(EndForLostDisplay);
}

}  // namespace present
