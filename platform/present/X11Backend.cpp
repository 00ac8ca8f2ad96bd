#include "platform/present/X11Backend.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/present/StartupTrace.h"
#include "platform/present/X11Cursors.h"
#include "platform/present/X11Hints.h"
#include "platform/present/X11Keys.h"
#include "platform/text/Ansi.h"
#include "platform/win/Cursor.h"
#include "platform/win/FrameParts.h"
#include "platform/win/Input.h"
#include "platform/win/MessageLoop.h"
#include "platform/win/Paint.h"
#include "platform/win/Styles.h"
#include "platform/win/System.h"
#include "platform/win/Window.h"
#include "platform/win/WindowPos.h"
#include "platform/win/WindowState.h"

// Last: the X headers define macros (None, Status, Bool) that would clash.
#include <X11/XKBlib.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>

namespace present {

namespace {

// Presents start at least this far apart, so that a burst of small changes
// (hovering, typing) does not upload the window for each; a walk or a drag
// draws its frames further apart than this, and each is shown as drawn.
constexpr int64_t kMinPresentIntervalUs = 8000;
// Placements asked of the server and not yet reported back that are kept to
// tell the server's reports of them from the desktop's own moves.
constexpr size_t kAskedKept = 16;

int64_t RealMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

unsigned FontCursorOf(int idc) {
  switch (idc) {
    case win::IDC_IBEAM: return XC_xterm;
    case win::IDC_WAIT: return XC_watch;
    case win::IDC_CROSS: return XC_crosshair;
    case win::IDC_SIZENWSE: return XC_bottom_right_corner;
    case win::IDC_SIZENESW: return XC_bottom_left_corner;
    case win::IDC_SIZEWE: return XC_sb_h_double_arrow;
    case win::IDC_SIZENS: return XC_sb_v_double_arrow;
    case win::IDC_SIZEALL: return XC_fleur;
    case win::IDC_NO: return XC_X_cursor;
    case win::IDC_HAND: return XC_hand2;
    case win::IDC_APPSTARTING: return XC_watch;
    default: return XC_left_ptr;
  }
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

constexpr long kEvents = ExposureMask | StructureNotifyMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                         ButtonReleaseMask | PointerMotionMask | FocusChangeMask | PropertyChangeMask;

}  // namespace

std::shared_ptr<X11Backend> X11Backend::Create(std::string* error) {
  // The X input method hands typed text over in the C library's character
  // set: a UTF-8 one, so that umlauts, dead keys and compose arrive whole.
  if (!std::setlocale(LC_CTYPE, "") || MB_CUR_MAX == 1) std::setlocale(LC_CTYPE, "C.UTF-8");
  ::Display* d = XOpenDisplay(nullptr);
  if (!d) {
    if (error) *error = std::string("cannot open the X display \"") + XDisplayName(nullptr) + "\"";
    return nullptr;
  }
  if (!X11Image::DisplayTakesRgb32(d)) {
    if (error) *error = "the X display's pixels are not 32-bit RGB words";
    XCloseDisplay(d);
    return nullptr;
  }
  InstallX11ErrorHandler();
  // A held key repeats as presses alone, without a release between them.
  Bool repeatDetectable = False;
  XkbSetDetectableAutoRepeat(d, True, &repeatDetectable);
  std::shared_ptr<X11Backend> b(new X11Backend(d));
  const int screen = DefaultScreen(d);
  win::SetScreenSize(DisplayWidth(d, screen), DisplayHeight(d, screen));
  // Existing top-level windows appear at once.
  for (HWND top : win::GetChildWindows(0)) b->sync(top);
  return b;
}

X11Backend::~X11Backend() {
  for (auto& [top, s] : shown_) destroy(s);
  for (auto& [h, c] : cursors_) FreeCursor(XGetXCBConnection(display_), static_cast<uint32_t>(c));
  FreeCursor(XGetXCBConnection(display_), static_cast<uint32_t>(blankCursor_));
  if (im_) XCloseIM(im_);
  XCloseDisplay(display_);
}

unsigned long X11Backend::windowOf(HWND topLevel) const {
  auto it = shown_.find(topLevel);
  return it == shown_.end() ? 0 : it->second.window;
}

HWND X11Backend::topOf(unsigned long window) const {
  for (const auto& [top, s] : shown_)
    if (s.window == window) return top;
  return 0;
}

void X11Backend::destroy(Shown& s) {
  s.image.reset();
  if (s.ic) XDestroyIC(s.ic);
  s.ic = nullptr;
  if (s.window) XDestroyWindow(display_, s.window);
  s.window = 0;
}

void X11Backend::drop(HWND top) {
  auto it = shown_.find(top);
  if (it == shown_.end()) return;
  if (!it->second.passive) refocus_ = true;
  if (focused_ == top) focused_ = 0;
  if (keyboardGiven_ == top) keyboardGiven_ = 0;
  destroy(it->second);
  shown_.erase(it);
  XFlush(display_);
}

// A new X window for a top-level window, hidden until the window manager's
// hints are on it.
void X11Backend::create(HWND top, const RECT& r) {
  const auto ex = static_cast<DWORD>(win::GetWindowLong(top, win::GWL_EXSTYLE));
  const bool passive = (ex & win::WS_EX_NOACTIVATE) != 0;
  ::Display* d = display_;
  XSetWindowAttributes a{};
  a.background_pixmap = None;  // no clearing: the picture is put over it
  a.border_pixel = 0;
  // Left to no window manager, so it is never given the focus there.
  a.override_redirect = passive ? True : False;
  a.event_mask = kEvents;
  const ::Window w = XCreateWindow(d, DefaultRootWindow(d), r.left, r.top, static_cast<unsigned>(r.width()),
                                   static_cast<unsigned>(r.height()), 0, CopyFromParent, InputOutput, CopyFromParent,
                                   CWBackPixmap | CWBorderPixel | CWOverrideRedirect | CWEventMask, &a);
  if (!w) return;
  Shown s;
  s.window = w;
  s.title = titleOf(top);
  s.passive = passive;
  X11SetKind(d, w, X11Kind{passive, (ex & win::WS_EX_TOPMOST) != 0, (ex & win::WS_EX_TOOLWINDOW) != 0});
  X11SetPlacement(d, w, r.left, r.top, r.width(), r.height());
  X11SetTitle(d, w, s.title);
  applyCursor(w);
  if (!managed_) managed_ = X11WindowManagerRunning(d);
  if (!passive) describe(top, s);
  XMapRaised(d, w);
  XFlush(d);
  s.rect = r;
  s.visible = true;
  shown_[top] = std::move(s);
  if (passive) keepKeyboardFocus();
  else raised_ = top;  // a new window opens above the others
}

// Moves and resizes the X window; the size is also what the window manager
// may give it.
void X11Backend::place(Shown& s, const RECT& r) {
  const bool moved = r.left != s.rect.left || r.top != s.rect.top;
  const bool sized = r.width() != s.rect.width() || r.height() != s.rect.height();
  if (!moved && !sized) return;
  X11SetPlacement(display_, s.window, r.left, r.top, r.width(), r.height());
  XMoveResizeWindow(display_, s.window, r.left, r.top, static_cast<unsigned>(r.width()),
                    static_cast<unsigned>(r.height()));
  s.asked.push_back(r);
  if (s.asked.size() > kAskedKept) s.asked.pop_front();
  if (sized) s.generation = 0;
  s.rect = r;
}

void X11Backend::sync(HWND top) {
  if (!win::IsWindow(top)) {
    drop(top);
    return;
  }
  RECT r;
  win::GetWindowRect(top, &r);
  const bool visible = win::IsWindowVisible(top) && r.width() > 0 && r.height() > 0;
  auto it = shown_.find(top);
  if (it == shown_.end()) {
    if (visible) create(top, r);
    return;
  }
  Shown& s = it->second;
  raiseIfFront(top, s);
  ::Display* d = display_;
  if (!visible) {
    if (s.visible) XWithdrawWindow(d, s.window, DefaultScreen(d));
    if (s.visible && !s.passive) refocus_ = true;
    if (focused_ == top) focused_ = 0;
    s.visible = false;
    XFlush(d);
    return;
  }
  if (!s.visible) {
    if (!s.passive) describe(top, s);
    XMapRaised(d, s.window);
    s.visible = true;
    s.generation = 0;
    if (s.passive) keepKeyboardFocus();
  }
  const bool iconic = win::IsIconic(top);
  if (iconic != s.minimised) {
    s.minimised = iconic;
    if (iconic) {
      XIconifyWindow(d, s.window, DefaultScreen(d));
    } else {
      XMapRaised(d, s.window);
      if (managed_.value_or(false)) X11Activate(d, s.window, inputTime_);
    }
  }
  place(s, r);
  const std::string title = titleOf(top);
  if (title != s.title) {
    X11SetTitle(d, s.window, title);
    s.title = title;
  }
  XFlush(d);
}

// A window without a caption is named after the program in the task bar.
std::string X11Backend::titleOf(HWND top) {
  std::string title = win::GetWindowText(top);
  if (title.empty()) title = CurrentIdentity().name;
  return title;
}

// What a window manager needs to place and stack the window: an owned or
// modal window is a dialog kept above its owner; every window carries the
// program's class and icon.
void X11Backend::describe(HWND top, Shown& s) {
  X11Role role;
  if (auto o = shown_.find(win::GetWindow(top, win::GW_OWNER)); o != shown_.end()) role.owner = o->second.window;
  role.modal = win::IsModalWindow(top);
  role.dialog = role.owner || role.modal;
  const Identity& id = CurrentIdentity();
  role.wmClass = id.windowClass;
  role.userTime = inputTime_;
  X11SetRole(display_, s.window, role);
  X11SetIcon(display_, s.window, id.iconSize, id.iconArgb);
}

// The real windows follow our z-order at its front: the window that came to
// the front here is raised there (and, under a window manager, asked to be
// the active one, as a raise there means).
void X11Backend::raiseIfFront(HWND top, Shown& s) {
  // Windows that never activate stay on top by themselves; raising one
  // would ask the window manager to activate it.
  if (s.passive || raised_ == top || !win::IsWindowVisible(top)) return;
  for (HWND h : win::GetChildWindows(0)) {
    if (!win::IsWindowVisible(h)) continue;
    if (h == top) {
      XRaiseWindow(display_, s.window);
      if (managed_.value_or(false)) X11Activate(display_, s.window, inputTime_);
      raised_ = top;
    }
    return;
  }
}

void X11Backend::windowChanged(HWND topLevel) { sync(topLevel); }

// When the window goes (the program ends), the keyboard goes back to the
// window under the pointer, as the server has it before any program set it;
// left to no window, the next program would get no key.
void X11Backend::setInputFocus(Shown& s) {
  XSetInputFocus(display_, s.window, RevertToPointerRoot, CurrentTime);
  XFlush(display_);
}

// Without a window manager, X gives the keyboard to every window that is
// mapped, tooltips and pop-up menus included, and leaves it nowhere once
// that window goes. The keyboard goes back to the window that is active.
bool X11Backend::keepKeyboardFocus() {
  if (managed_.value_or(false)) {
    followActive();  // a window manager gives the keyboard to no tooltip or pop-up
    return true;
  }
  const HWND active = win::GetActiveWindow();
  auto it = shown_.find(active);
  if (it == shown_.end() || !it->second.visible || it->second.passive) return false;
  setInputFocus(it->second);
  keyboardGiven_ = active;
  return true;
}

// Under a window manager the window active here is asked to be the active
// one there (raised, with the keyboard) whenever it changed: a dialog as it
// opens, its owner once it went.
void X11Backend::followActive() {
  const HWND active = win::GetActiveWindow();
  if (active == activeShown_) return;
  auto it = shown_.find(active);
  if (it == shown_.end() || !it->second.visible || it->second.passive) return;
  X11Activate(display_, it->second.window, inputTime_);
  XFlush(display_);
  activeShown_ = active;
}

// The window manager made one of ours active (a click, Alt+Tab): it becomes
// the active window here, unless it waits for a modal window, which is then
// asked to the front instead.
void X11Backend::activatedByDesktop(HWND top) {
  auto it = shown_.find(top);
  if (it == shown_.end() || it->second.passive) return;
  if (win::IsWindowEnabled(top)) {
    if (win::GetActiveWindow() != top) win::SetActiveWindow(top);
    activeShown_ = top;
  } else {
    activeShown_ = 0;
    followActive();
  }
}

// The server reports where the window is (ConfigureNotify): a placement we
// asked for comes back as nothing; any other is the desktop's (a window
// manager's move, tiling, placing a new window), and ours follows, so that
// screen points and the windows placed by it are where it is shown.
void X11Backend::placedByDesktop(HWND top, const XEvent& e) {
  auto it = shown_.find(top);
  if (it == shown_.end() || it->second.minimised || win::IsIconic(top)) return;
  Shown& s = it->second;
  const XConfigureEvent& c = e.xconfigure;
  int x = c.x, y = c.y;
  // A window manager's own report is in screen points; the server's is in
  // those of the parent, which a window manager's frame may be.
  ::Window child = 0;
  if (!c.send_event && s.framed)
    XTranslateCoordinates(display_, s.window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
  const RECT r{x, y, x + c.width, y + c.height};
  if (auto a = std::find_if(s.asked.begin(), s.asked.end(), [&](const RECT& q) { return SameRect(q, r); });
      a != s.asked.end()) {
    s.asked.erase(s.asked.begin(), a + 1);
    return;
  }
  RECT now;
  win::GetWindowRect(top, &now);
  if (SameRect(r, now) || r.width() <= 0 || r.height() <= 0) return;
  // Taken as shown, so the window change that follows asks for nothing.
  if (r.width() != s.rect.width() || r.height() != s.rect.height()) s.generation = 0;
  s.rect = r;
  win::SetWindowPos(top, 0, r.left, r.top, r.width(), r.height(), win::SWP_NOZORDER | win::SWP_NOACTIVATE);
}

// The desktop minimised or restored the window: ours follows.
void X11Backend::minimisedByDesktop(HWND top) {
  Shown& s = shown_[top];
  const bool minimised = X11Minimised(display_, s.window);
  if (minimised == s.minimised) return;
  s.minimised = minimised;
  win::ShowWindow(top, minimised ? win::SW_MINIMIZE : win::SW_RESTORE);
}

// A press in one of our windows that may be active gives it the keyboard
// (X without a window manager does not; with one this is what it does).
void X11Backend::focusOnPress(HWND top) {
  if (managed_.value_or(false)) return;
  auto it = shown_.find(top);
  if (it == shown_.end() || it->second.passive) return;
  if (focused_ != top) setInputFocus(it->second);
}

// The window's picture for the X server, made anew at the window's size.
X11Image* X11Backend::imageOf(Shown& s, const RECT& placed) {
  if (s.image && s.image->width() == placed.width() && s.image->height() == placed.height()) return s.image.get();
  s.image.reset();
  s.image = X11Image::Create(display_, s.window, placed.width(), placed.height());
  if (s.image && !s.image->shared()) PicturesNotShared();
  return s.image.get();
}

void X11Backend::upload(HWND top, Shown& s) {
  const uint64_t gen = win::FrameGeneration(top);
  if (s.generation == gen && s.generation != 0) return;
  s.uploadTried = true;
  // Only the part of the frame whose windows drew is composed, copied and
  // sent (a walk changes the 3D view alone); a window new, shown again or
  // exposed takes all of it.
  const bool fresh = s.generation == 0;
  const bool tracing = fresh && StartupTraceOn();
  RECT placed;
  win::GetWindowRect(top, &placed);
  if (tracing) StartupTrace("upload");
  X11Image* image = imageOf(s, placed);
  if (!image) return;
  if (tracing) StartupTrace("surface", image->shared() ? "shared" : "sent");
  std::vector<RECT> changes = win::FrameChangesSince(top, s.record);
  if (fresh) changes = {RECT{0, 0, image->width(), image->height()}};
  if (changes.empty()) {
    s.generation = gen;
    return;
  }
  s.generation = 0;  // until this upload is through, the next one takes all
  for (const RECT& changed : changes)
    if (!composeArea(top, changed, *image)) return;
  if (tracing) StartupTrace("composed");
  image->put(changes);
  if (tracing) StartupTrace("blit");
  ++framesShown_;
  if (fresh) StartupTrace("window", win::GetWindowText(top));
  s.generation = gen;
}

// An area that one window shows alone (a walk's 3D view) is taken from that
// window's surface as it is, without composing it first; the rest is composed
// straight into the picture the server reads.
bool X11Backend::composeArea(HWND top, const RECT& changed, X11Image& image) {
  POINT at;
  std::shared_ptr<gdi::Surface> sole = win::SoleSurface(top, changed, &at);
  gdi::Surface& pixels = image.pixels();
  if (!sole) return win::ComposeFrameInto(top, changed, pixels);
  const size_t row = static_cast<size_t>(changed.right - changed.left) * 4;
  for (int y = changed.top; y < changed.bottom; ++y)
    std::memcpy(pixels.Row(y) + static_cast<size_t>(changed.left) * 4,
                sole->Row(at.y + y - changed.top) + static_cast<size_t>(at.x) * 4, row);
  return true;
}

// A shared picture's put is read by the server while the program goes on.
void X11Backend::uploadChanged() {
  const int64_t start = RealMicros();
  for (auto& [top, s] : shown_)
    if (s.visible && s.window) upload(top, s);
  lastPresentUs_ = start;
  pending_ = false;
}

void X11Backend::flush() {
  uploadChanged();
  for (auto& [top, s] : shown_)
    if (s.image) s.image->finish();
  XSync(display_, False);
}

bool X11Backend::changed() const {
  for (const auto& [top, s] : shown_)
    if (s.visible && s.window && (s.generation == 0 || s.generation != win::FrameGeneration(top))) return true;
  return false;
}

void X11Backend::present() {
  // A window that went may have had the keyboard, which X without a window
  // manager then gives to no window: it goes to the window active now.
  // The owner of a closed modal window is active again a pass later.
  // Without a window manager the window that became active here (a dialog
  // as it opens) is given the keyboard, as a window manager would.
  const bool managed = managed_.value_or(false);
  if ((refocus_ || (!managed && win::GetActiveWindow() != keyboardGiven_)) && keepKeyboardFocus()) refocus_ = false;
  if (managed) followActive();
  if (!changed()) {
    pending_ = false;
    return;
  }
  // A window that has never been shown (a dialog that just opened) is not
  // held back by the rate limit.
  if (RealMicros() - lastPresentUs_ < kMinPresentIntervalUs && !firstShowing()) {
    pending_ = true;  // the next wait ends in time to show it
    return;
  }
  uploadChanged();
}

bool X11Backend::firstShowing() const {
  for (const auto& [top, s] : shown_)
    if (s.visible && s.window && !s.uploadTried) return true;
  return false;
}

void X11Backend::presentNow() {
  if (changed()) uploadChanged();
}

std::shared_ptr<gdi::Surface> X11Backend::shownPixels(HWND topLevel) {
  auto it = shown_.find(topLevel);
  if (it == shown_.end() || !it->second.visible || !it->second.image) return nullptr;
  const gdi::Surface& pixels = it->second.image->pixels();
  auto out = gdi::Surface::Create(pixels.Width(), pixels.Height());
  if (out) std::memcpy(out->Bits(), pixels.Bits(), std::min(out->SizeBytes(), pixels.SizeBytes()));
  return out;
}

// The input method turns keys into text (dead keys, compose sequences, the
// desktop's input method where XMODIFIERS names one). Opening it reads the
// locale's compose table, so it waits until the first frame is shown, or
// the first key.
void X11Backend::openInputMethod() {
  if (imTried_) return;
  imTried_ = true;
  if (!XSupportsLocale()) return;
  XSetLocaleModifiers("");
  im_ = XOpenIM(display_, nullptr, nullptr, nullptr);
  if (!im_) {
    // The input method XMODIFIERS names is not running: the built-in one.
    XSetLocaleModifiers("@im=none");
    im_ = XOpenIM(display_, nullptr, nullptr, nullptr);
  }
}

XIC X11Backend::contextOf(Shown& s) {
  if (!s.ic && im_)
    s.ic = XCreateIC(im_, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, s.window,
                     XNFocusWindow, s.window, nullptr);
  return s.ic;
}

void X11Backend::pointer(HWND top, XEvent& e) {
  if (e.type == MotionNotify) {
    // The server's own screen point of the event: exact while the window
    // is being moved, when its position there lags behind ours.
    win::InjectMouseMove(POINT{e.xmotion.x_root, e.xmotion.y_root});
    return;
  }
  const XButtonEvent& b = e.xbutton;
  const bool down = e.type == ButtonPress;
  if (down) inputTime_ = b.time;
  if (b.button == Button4 || b.button == Button5) {
    POINT p;
    win::GetCursorPos(&p);
    if (down) win::InjectMouseWheel(b.button == Button4 ? 120 : -120, p);
    return;
  }
  if (b.button != Button1 && b.button != Button2 && b.button != Button3) return;
  if (down) focusOnPress(top);
  const win::MouseButton which = b.button == Button3   ? win::MouseButton::Right
                                 : b.button == Button2 ? win::MouseButton::Middle
                                                       : win::MouseButton::Left;
  win::InjectMouseButton(which, down, POINT{b.x_root, b.y_root});
}

void X11Backend::key(HWND top, XEvent& e) {
  const bool down = e.type == KeyPress;
  XKeyEvent& k = e.xkey;
  const KeySym sym = XLookupKeysym(&k, 0);
  const KeySym keypad = IsKeypadKey(sym) ? XLookupKeysym(&k, 1) : 0;
  if (down) {
    StartupTrace("key");  // when an answer arrived
    if (k.time) inputTime_ = k.time;
  }
  if (const int vk = VirtualKeyOf(sym, keypad)) win::InjectKey(vk, down);
  if (!down) return;
  // Text does not report the control characters: they come from the key.
  if (int c = ControlCharOf(sym)) win::InjectChar(static_cast<char32_t>(c));
  std::u32string text;
  if (XIC ic = contextOf(shown_[top])) {
    char buf[64];
    KeySym typed = 0;
    Status status = 0;
    const int n = Xutf8LookupString(ic, &k, buf, sizeof buf, &typed, &status);
    if ((status == XLookupChars || status == XLookupBoth) && n > 0)
      text = text::ToU32(std::string(buf, static_cast<size_t>(n)));
  } else {
    KeySym typed = 0;
    char buf[8];
    XLookupString(&k, buf, sizeof buf, &typed, nullptr);
    if (char32_t c = CharOfKeysym(typed)) text = c;
  }
  for (char32_t c : text)
    if (c >= 0x20 && c != 0x7F) win::InjectChar(c);
}

void X11Backend::message(HWND top, XEvent& e) {
  const XClientMessageEvent& m = e.xclient;
  if (m.message_type != XInternAtom(display_, "WM_PROTOCOLS", False) || m.format != 32) return;
  const Atom what = static_cast<Atom>(m.data.l[0]);
  if (what == XInternAtom(display_, "WM_DELETE_WINDOW", False)) {
    // Only asks the window, which may stay open (a changed project whose
    // save question was not answered).
    win::PostMessage(top, win::WM_CLOSE, 0, 0);
  } else if (what == XInternAtom(display_, "_NET_WM_PING", False)) {
    XEvent pong = e;
    pong.xclient.window = DefaultRootWindow(display_);
    XSendEvent(display_, DefaultRootWindow(display_), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &pong);
    XFlush(display_);
  }
}

void X11Backend::dispatch(XEvent& e) {
  const HWND top = topOf(e.xany.window);
  if (e.type == KeyPress || e.type == KeyRelease) {
    // The first key opens the input method, if the first frame did not.
    openInputMethod();
    if (top) contextOf(shown_[top]);
  }
  if (XFilterEvent(&e, None)) return;  // part of a dead key or compose sequence
  // The keyboard's layout changed (setxkbmap, another layout chosen).
  if (e.type == MappingNotify) XRefreshKeyboardMapping(&e.xmapping);
  if (!top) return;
  switch (e.type) {
    case MotionNotify: case ButtonPress: case ButtonRelease: pointer(top, e); break;
    case KeyPress: case KeyRelease: key(top, e); break;
    case Expose: shown_[top].generation = 0; break;
    case ConfigureNotify: placedByDesktop(top, e); break;
    case ReparentNotify: shown_[top].framed = e.xreparent.parent != DefaultRootWindow(display_); break;
    case ClientMessage: message(top, e); break;
    case PropertyNotify:
      if (e.xproperty.atom == XInternAtom(display_, "_NET_WM_STATE", False)) minimisedByDesktop(top);
      break;
    case FocusIn: {
      if (e.xfocus.mode == NotifyGrab || e.xfocus.mode == NotifyUngrab || e.xfocus.detail == NotifyInferior ||
          e.xfocus.detail == NotifyPointer)
        break;
      focused_ = top;
      if (XIC ic = shown_[top].ic) XSetICFocus(ic);
      if (managed_.value_or(false)) activatedByDesktop(top);
      break;
    }
    case FocusOut:
      if (e.xfocus.mode == NotifyGrab || e.xfocus.mode == NotifyUngrab || e.xfocus.detail == NotifyInferior) break;
      if (focused_ == top) focused_ = 0;
      if (XIC ic = shown_[top].ic) XUnsetICFocus(ic);
      break;
    default: break;
  }
}

void X11Backend::pollInput() {
  while (XPending(display_)) {
    XEvent e;
    XNextEvent(display_, &e);
    dispatch(e);
  }
}

void X11Backend::waitInput(win::Duration timeout, std::span<pollfd> fds) {
  int64_t totalMs = std::max<int64_t>(0, (timeout.count() + 999) / 1000);
  if (pending_) {
    const int64_t dueMs = (lastPresentUs_ + kMinPresentIntervalUs - RealMicros() + 999) / 1000;
    totalMs = std::clamp<int64_t>(dueMs, 0, totalMs);
  }
  if (XPending(display_)) return;
  // The first idle moment after the first frame opens the input method, off
  // the way to that frame: not while a frame waits to be shown (a dialog
  // that has just opened shows first).
  if (!imTried_ && framesShown_ > 0 && !pending_) {
    openInputMethod();
    if (XPending(display_)) return;
  }
  std::vector<pollfd> all(fds.begin(), fds.end());
  all.push_back(pollfd{ConnectionNumber(display_), POLLIN, 0});
  if (poll(all.data(), all.size(), static_cast<int>(std::min<int64_t>(totalMs, 1 << 30))) <= 0) return;
  for (size_t i = 0; i < fds.size(); ++i) fds[i].revents = all[i].revents;
}

void X11Backend::applyCursor(unsigned long window) const {
  if (cursor_) XDefineCursor(display_, window, cursor_);
  else XUndefineCursor(display_, window);
}

void X11Backend::cursorChanged(HCURSOR cursor) {
  xcb_connection_t* c = XGetXCBConnection(display_);
  unsigned long next = 0;
  if (!cursor) {
    if (!blankCursor_) blankCursor_ = MakeTwoColourCursor(c, DefaultRootWindow(display_), {1, 1, {}, {0}});
    next = blankCursor_;
  } else if (auto it = cursors_.find(cursor); it != cursors_.end()) {
    next = it->second;
  } else {
    const win::CursorImage* img = win::GetCursorImage(cursor);
    if (img && !argbFormat_) argbFormat_ = ArgbCursorFormat(c);
    const unsigned long root = DefaultRootWindow(display_);
    next = !img           ? MakeFontCursor(c, FontCursorOf(win::GetStockCursorId(cursor)))
           : *argbFormat_ ? MakeColourCursor(c, root, *argbFormat_, *img)
                          : MakeTwoColourCursor(c, root, *img);
    if (!next) return;
    cursors_.emplace(cursor, next);
  }
  if (next == cursor_) return;
  cursor_ = next;
  for (const auto& [top, s] : shown_) applyCursor(s.window);
  XFlush(display_);
}

void X11Backend::warpPointer(POINT screen) {
  XWarpPointer(display_, None, DefaultRootWindow(display_), 0, 0, 0, 0, screen.x, screen.y);
  XFlush(display_);
}

}  // namespace present
