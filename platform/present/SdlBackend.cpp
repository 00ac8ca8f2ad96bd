#include "platform/present/SdlBackend.h"

#include <SDL2/SDL.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/present/SdlKeys.h"
#include "platform/present/SdlX11.h"
#include "platform/present/StartupTrace.h"
#include "platform/text/Ansi.h"
#include "platform/win/Cursor.h"
#include "platform/win/Input.h"
#include "platform/win/MessageLoop.h"
#include "platform/win/FrameParts.h"
#include "platform/win/Paint.h"
#include "platform/win/Styles.h"
#include "platform/win/System.h"
#include "platform/win/Window.h"
#include "platform/win/WindowPos.h"
#include "platform/win/WindowState.h"

namespace present {

namespace {

// Presents start at least this far apart, so that a burst of small changes
// (hovering, typing) does not upload the window for each; a walk or a drag
// draws its frames further apart than this, and each is shown as drawn.
constexpr int64_t kMinPresentIntervalUs = 8000;
// While descriptors are waited on too, SDL is looked at in slices this long.
constexpr int kSliceMs = 10;

int64_t RealMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

win::MouseButton ButtonOf(uint8_t b) {
  switch (b) {
    case SDL_BUTTON_RIGHT: return win::MouseButton::Right;
    case SDL_BUTTON_MIDDLE: return win::MouseButton::Middle;
    default: return win::MouseButton::Left;
  }
}

SDL_SystemCursor SystemCursorOf(int idc) {
  switch (idc) {
    case win::IDC_IBEAM: return SDL_SYSTEM_CURSOR_IBEAM;
    case win::IDC_WAIT: return SDL_SYSTEM_CURSOR_WAIT;
    case win::IDC_CROSS: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case win::IDC_SIZENWSE: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case win::IDC_SIZENESW: return SDL_SYSTEM_CURSOR_SIZENESW;
    case win::IDC_SIZEWE: return SDL_SYSTEM_CURSOR_SIZEWE;
    case win::IDC_SIZENS: return SDL_SYSTEM_CURSOR_SIZENS;
    case win::IDC_SIZEALL: return SDL_SYSTEM_CURSOR_SIZEALL;
    case win::IDC_NO: return SDL_SYSTEM_CURSOR_NO;
    case win::IDC_HAND: return SDL_SYSTEM_CURSOR_HAND;
    case win::IDC_APPSTARTING: return SDL_SYSTEM_CURSOR_WAITARROW;
    default: return SDL_SYSTEM_CURSOR_ARROW;
  }
}

int ControlCharOf(SDL_Keycode key) {
  switch (key) {
    case SDLK_RETURN: case SDLK_KP_ENTER: return '\r';
    case SDLK_BACKSPACE: return '\b';
    case SDLK_TAB: return '\t';
    case SDLK_ESCAPE: return 27;
    default: return 0;
  }
}

}  // namespace

std::shared_ptr<SdlBackend> SdlBackend::Create(std::string* error) {
  // Window surfaces in plain memory: an OpenGL-backed one would make a GLX
  // context current on the thread where the 3D view keeps its EGL context.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // A close box only asks its window (WM_CLOSE), which may stay open (a
  // changed project whose save question was not answered); SDL's own quit
  // on the last window's close would end the program past that question.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // The click that gives a window the focus under a window manager is a
  // click like any other.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // The X input method hands typed text over in the C library's character
  // set: a UTF-8 one, so that umlauts, dead keys and compose arrive whole
  // (in the "C" locale the window system has no input method and text
  // arrives in Latin-1, which SDL mishandles).
  if (!std::setlocale(LC_CTYPE, "") || MB_CUR_MAX == 1) std::setlocale(LC_CTYPE, "C.UTF-8");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    if (error) *error = SDL_GetError();
    return nullptr;
  }
  std::shared_ptr<SdlBackend> b(new SdlBackend());
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && std::string(driver) == "x11") SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  SDL_Rect bounds;
  if (SDL_GetDisplayBounds(0, &bounds) == 0 && bounds.w > 0 && bounds.h > 0) win::SetScreenSize(bounds.w, bounds.h);
  SDL_StartTextInput();
  if (driver && std::string(driver) == "x11") InstallX11ErrorHandler();
  // Existing top-level windows appear at once.
  for (HWND top : win::GetChildWindows(0)) b->sync(top);
  return b;
}

SdlBackend::~SdlBackend() {
  for (auto& [top, s] : shown_) {
    s.image.reset();
    if (s.window) SDL_DestroyWindow(s.window);
  }
  for (auto& [h, c] : cursors_) SDL_FreeCursor(c);
  SDL_StopTextInput();
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

HWND SdlBackend::topOf(uint32_t sdlWindowId) const {
  SDL_Window* w = SDL_GetWindowFromID(sdlWindowId);
  for (const auto& [top, s] : shown_)
    if (s.window && s.window == w) return top;
  return 0;
}

void SdlBackend::drop(HWND top) {
  auto it = shown_.find(top);
  if (it == shown_.end()) return;
  if (!it->second.passive) refocus_ = true;
  it->second.image.reset();
  if (it->second.window) SDL_DestroyWindow(it->second.window);
  shown_.erase(it);
}

void SdlBackend::sync(HWND top) {
  if (!win::IsWindow(top)) {
    drop(top);
    return;
  }
  RECT r;
  win::GetWindowRect(top, &r);
  const bool visible = win::IsWindowVisible(top) && r.width() > 0 && r.height() > 0;
  auto it = shown_.find(top);
  if (it == shown_.end()) {
    if (!visible) return;
    // Hidden until the window manager's hints are on it.
    Uint32 flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN;
    const auto ex = static_cast<DWORD>(win::GetWindowLong(top, win::GWL_EXSTYLE));
    const bool passive = (ex & win::WS_EX_NOACTIVATE) != 0;
    if (ex & win::WS_EX_TOOLWINDOW) flags |= SDL_WINDOW_SKIP_TASKBAR;
    if (ex & win::WS_EX_TOPMOST) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    // Unmanaged by a window manager, so it is never given the focus there.
    if (passive) flags |= SDL_WINDOW_POPUP_MENU;
    Shown s;
    s.title = titleOf(top);
    s.passive = passive;
    s.window = SDL_CreateWindow(s.title.c_str(), r.left, r.top, r.width(), r.height(), flags);
    if (!s.window) return;
    X11SetTitle(s.window, s.title);
    if (xfd_ < 0) {
      xfd_ = X11ConnectionFd(s.window);
      managed_ = xfd_ >= 0 && X11WindowManagerRunning(s.window);
    }
    if (!passive) describe(top, s);
    SDL_ShowWindow(s.window);
    s.rect = r;
    s.visible = true;
    shown_[top] = std::move(s);
    if (passive) keepKeyboardFocus();
    else raised_ = top;  // a new window opens above the others
    return;
  }
  Shown& s = it->second;
  raiseIfFront(top, s);
  if (!visible) {
    if (s.visible) SDL_HideWindow(s.window);
    if (s.visible && !s.passive) refocus_ = true;
    s.visible = false;
    return;
  }
  if (!s.visible) {
    if (!s.passive) describe(top, s);
    SDL_ShowWindow(s.window);
    s.visible = true;
    s.generation = 0;
    if (s.passive) keepKeyboardFocus();
  }
  const bool iconic = win::IsIconic(top);
  if (iconic != s.minimised) {
    s.minimised = iconic;
    if (iconic) SDL_MinimizeWindow(s.window);
    else SDL_RestoreWindow(s.window);
  }
  if (r.left != s.rect.left || r.top != s.rect.top) SDL_SetWindowPosition(s.window, r.left, r.top);
  if (r.width() != s.rect.width() || r.height() != s.rect.height()) {
    SDL_SetWindowSize(s.window, r.width(), r.height());
    s.generation = 0;
  }
  s.rect = r;
  const std::string title = titleOf(top);
  if (title != s.title) {
    SDL_SetWindowTitle(s.window, title.c_str());
    X11SetTitle(s.window, title);
    s.title = title;
  }
}

// A window without a caption is named after the program in the task bar.
std::string SdlBackend::titleOf(HWND top) {
  std::string title = win::GetWindowText(top);
  if (title.empty()) title = CurrentIdentity().name;
  return title;
}

// What a window manager needs to place and stack the window: an owned or
// modal window is a dialog kept above its owner; every window carries the
// program's class and icon.
void SdlBackend::describe(HWND top, Shown& s) {
  X11Role role;
  if (auto o = shown_.find(win::GetWindow(top, win::GW_OWNER)); o != shown_.end()) role.owner = o->second.window;
  role.modal = win::IsModalWindow(top);
  role.dialog = role.owner || role.modal;
  const Identity& id = CurrentIdentity();
  role.wmClass = id.windowClass;
  role.userTime = inputTime_;
  X11SetRole(s.window, role);
  if (id.iconSize > 0 && id.iconArgb.size() == static_cast<size_t>(id.iconSize) * id.iconSize) {
    std::vector<uint32_t> pixels = id.iconArgb;
    if (SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), id.iconSize, id.iconSize, 32,
                                                               id.iconSize * 4, SDL_PIXELFORMAT_ARGB8888)) {
      SDL_SetWindowIcon(s.window, icon);
      SDL_FreeSurface(icon);
    }
  }
}

// The real windows follow our z-order at its front: the window that came to
// the front here is raised there.
void SdlBackend::raiseIfFront(HWND top, Shown& s) {
  // Windows that never activate stay on top by themselves; raising one
  // would ask the window manager to activate it.
  if (s.passive || raised_ == top || !win::IsWindowVisible(top)) return;
  for (HWND h : win::GetChildWindows(0)) {
    if (!win::IsWindowVisible(h)) continue;
    if (h == top) {
      SDL_RaiseWindow(s.window);
      raised_ = top;
    }
    return;
  }
}

void SdlBackend::windowChanged(HWND topLevel) { sync(topLevel); }

// Without a window manager, X gives the keyboard to every window that is
// mapped, tooltips and pop-up menus included, and leaves it nowhere once
// that window goes. The keyboard goes back to the window that is active.
bool SdlBackend::keepKeyboardFocus() {
  if (managed_) {
    followActive();  // a window manager gives the keyboard to no tooltip or pop-up
    return true;
  }
  const HWND active = win::GetActiveWindow();
  auto it = shown_.find(active);
  if (it == shown_.end() || !it->second.visible || it->second.passive) return false;
  // SDL learns about the focus the new window took only later: no check.
  SDL_SetWindowInputFocus(it->second.window);
  return true;
}

// Under a window manager the window active here is asked to be the active
// one there (raised, with the keyboard) whenever it changed: a dialog as it
// opens, its owner once it went.
void SdlBackend::followActive() {
  const HWND active = win::GetActiveWindow();
  if (active == activeShown_) return;
  auto it = shown_.find(active);
  if (it == shown_.end() || !it->second.visible || it->second.passive) return;
  X11Activate(it->second.window, inputTime_);
  activeShown_ = active;
}

// The window manager made one of ours active (a click, Alt+Tab): it becomes
// the active window here, unless it waits for a modal window, which is then
// asked to the front instead.
void SdlBackend::activatedByDesktop(HWND top) {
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

// SDL reports a position or size only where it differs from the one last
// asked for or reported, so our own moves come back as nothing; a report
// is where the desktop has the window.
void SdlBackend::placedByDesktop(HWND top, std::optional<POINT> at, std::optional<SIZE> size) {
  auto it = shown_.find(top);
  if (it == shown_.end() || it->second.minimised || win::IsIconic(top)) return;
  Shown& s = it->second;
  RECT r = s.rect;
  if (at) r = RECT{at->x, at->y, at->x + r.width(), at->y + r.height()};
  if (size && size->cx > 0 && size->cy > 0) r.right = r.left + size->cx, r.bottom = r.top + size->cy;
  RECT now;
  win::GetWindowRect(top, &now);
  if (r.left == now.left && r.top == now.top && r.width() == now.width() && r.height() == now.height()) return;
  // Taken as shown, so the window change that follows asks SDL for nothing.
  s.rect = r;
  if (r.width() != now.width() || r.height() != now.height()) s.generation = 0;
  UINT flags = win::SWP_NOZORDER | win::SWP_NOACTIVATE;
  if (!size) flags |= win::SWP_NOSIZE;
  win::SetWindowPos(top, 0, r.left, r.top, r.width(), r.height(), flags);
}

// A press in one of our windows that may be active gives it the keyboard
// (X without a window manager does not; with one this is what it does).
void SdlBackend::focusOnPress(HWND top) {
  if (managed_) return;
  auto it = shown_.find(top);
  if (it == shown_.end() || it->second.passive) return;
  if (SDL_GetKeyboardFocus() != it->second.window) SDL_SetWindowInputFocus(it->second.window);
}

// The window's picture shared with the X server, made anew at the window's
// size; null where there is none and SDL's window surface serves.
X11Image* SdlBackend::imageOf(Shown& s, const RECT& placed) {
  if (s.sdlSurface) return nullptr;
  if (s.image && s.image->width() == placed.width() && s.image->height() == placed.height()) return s.image.get();
  s.image.reset();
  s.image = X11Image::Create(s.window, placed.width(), placed.height());
  s.sdlSurface = !s.image;
  if (!s.image) PicturesNotShared();
  return s.image.get();
}

// Composes `changed` of the frame into the shared picture, or into SDL's
// window surface and shows it there; an area that
// one window shows alone (a walk's 3D view) is taken from that window's
// surface as it is, without composing it first.
bool SdlBackend::uploadArea(HWND top, Shown& s, const RECT& changed, X11Image* image, SDL_Surface* target,
                            bool tracing) {
  POINT at;
  std::shared_ptr<gdi::Surface> sole = win::SoleSurface(top, changed, &at);
  if (image) {
    // Composed or copied straight into the picture the server reads.
    gdi::Surface& pixels = image->pixels();
    if (sole) {
      const size_t row = static_cast<size_t>(changed.right - changed.left) * 4;
      for (int y = changed.top; y < changed.bottom; ++y)
        std::memcpy(pixels.Row(y) + static_cast<size_t>(changed.left) * 4,
                    sole->Row(at.y + y - changed.top) + static_cast<size_t>(at.x) * 4, row);
    } else if (!win::ComposeFrameInto(top, changed, pixels)) {
      return false;
    }
    if (tracing) StartupTrace("composed");
    return true;  // put with the others
  }
  SDL_Rect area{changed.left, changed.top, changed.right - changed.left, changed.bottom - changed.top};
  SDL_Rect from = area;
  std::shared_ptr<gdi::Surface> frame = sole;
  if (frame) from = SDL_Rect{at.x, at.y, area.w, area.h};
  else frame = win::ComposeFrame(top, changed);
  if (!frame) return false;
  if (tracing) StartupTrace("composed");
  SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(frame->Bits(), frame->Width(), frame->Height(), 32,
                                                        frame->Stride(), SDL_PIXELFORMAT_RGB888);
  if (!src) return false;
  SDL_Rect to = area;
  SDL_BlitSurface(src, &from, target, &to);
  SDL_FreeSurface(src);
  if (tracing) StartupTrace("blit");
  SDL_UpdateWindowSurfaceRects(s.window, &area, 1);
  return true;
}

void SdlBackend::upload(HWND top, Shown& s) {
  const uint64_t gen = win::FrameGeneration(top);
  if (s.generation == gen && s.generation != 0) return;
  // Only the part of the frame whose windows drew is composed, copied and
  // sent (a walk changes the 3D view alone); a window new, shown again or
  // exposed takes all of it.
  const bool fresh = s.generation == 0;
  const bool tracing = fresh && StartupTraceOn();
  RECT placed;
  win::GetWindowRect(top, &placed);
  if (tracing) StartupTrace("upload");
  X11Image* image = imageOf(s, placed);
  SDL_Surface* target = image ? nullptr : SDL_GetWindowSurface(s.window);
  if (!image && !target) return;
  const int width = image ? image->width() : target->w, height = image ? image->height() : target->h;
  if (tracing) StartupTrace("surface", image ? "shared" : SDL_GetPixelFormatName(target->format->format));
  std::vector<RECT> changes = win::FrameChangesSince(top, s.record);
  const RECT whole{0, 0, width, height};
  if (fresh || placed.width() != width || placed.height() != height) changes = {whole};
  if (changes.empty()) {
    s.generation = gen;
    return;
  }
  s.generation = 0;  // until this upload is through, the next one takes all
  for (const RECT& changed : changes)
    if (!uploadArea(top, s, changed, image, target, tracing)) return;
  if (image) {
    image->put(changes);
    if (tracing) StartupTrace("blit");
  }
  ++framesShown_;
  if (fresh) StartupTrace("window", win::GetWindowText(top));
  s.generation = gen;
}

// A shared picture's put is read by the server while the program goes on;
// SDL's window surface waits for it.
void SdlBackend::uploadChanged() {
  const int64_t start = RealMicros();
  for (auto& [top, s] : shown_)
    if (s.visible && s.window) upload(top, s);
  lastPresentUs_ = start;
  pending_ = false;
}

void SdlBackend::flush() {
  uploadChanged();
  for (auto& [top, s] : shown_)
    if (s.image) s.image->finish();
}

bool SdlBackend::changed() const {
  for (const auto& [top, s] : shown_)
    if (s.visible && s.window && (s.generation == 0 || s.generation != win::FrameGeneration(top))) return true;
  return false;
}

void SdlBackend::present() {
  // A window that went may have had the keyboard, which X without a window
  // manager then gives to no window: it goes to the window active now.
  // The owner of a closed modal window is active again a pass later.
  if (refocus_ && keepKeyboardFocus()) refocus_ = false;
  if (managed_) followActive();
  if (!changed()) {
    pending_ = false;
    return;
  }
  if (RealMicros() - lastPresentUs_ < kMinPresentIntervalUs) {
    pending_ = true;  // the next wait ends in time to show it
    return;
  }
  uploadChanged();
}

void SdlBackend::presentNow() {
  if (changed()) uploadChanged();
}

std::shared_ptr<gdi::Surface> SdlBackend::shownPixels(HWND topLevel) {
  auto it = shown_.find(topLevel);
  if (it == shown_.end() || !it->second.visible) return nullptr;
  if (X11Image* image = it->second.image.get()) {
    const gdi::Surface& pixels = image->pixels();
    auto out = gdi::Surface::Create(pixels.Width(), pixels.Height());
    if (out) std::memcpy(out->Bits(), pixels.Bits(), std::min(out->SizeBytes(), pixels.SizeBytes()));
    return out;
  }
  SDL_Surface* target = SDL_GetWindowSurface(it->second.window);
  if (!target) return nullptr;
  auto out = gdi::Surface::Create(target->w, target->h);
  if (!out) return nullptr;
  SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormatFrom(out->Bits(), out->Width(), out->Height(), 32, out->Stride(),
                                                        SDL_PIXELFORMAT_RGB888);
  if (!dst) return nullptr;
  SDL_BlitSurface(target, nullptr, dst, nullptr);
  SDL_FreeSurface(dst);
  return out;
}

POINT SdlBackend::screenPoint(HWND top, int x, int y) {
  // While a window is being moved its position on the server lags behind
  // ours, so window-relative points drift; the X server's own screen point
  // of the event, when it came along, is exact.
  if (rootValid_) {
    rootValid_ = false;
    return root_;
  }
  RECT r;
  win::GetWindowRect(top, &r);
  return POINT{r.left + x, r.top + y};
}

void SdlBackend::pollInput() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_SYSWMEVENT: {
        if (const unsigned long t = X11InputTime(e)) inputTime_ = t;
        int x = 0, y = 0;
        if (X11RootPoint(e, &x, &y)) {
          root_ = POINT{x, y};
          rootValid_ = true;
        }
        break;
      }
      case SDL_MOUSEMOTION: {
        const HWND top = topOf(e.motion.windowID);
        if (top) win::InjectMouseMove(screenPoint(top, e.motion.x, e.motion.y));
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        const HWND top = topOf(e.button.windowID);
        if (!top) break;
        if (e.type == SDL_MOUSEBUTTONDOWN) focusOnPress(top);
        win::InjectMouseButton(ButtonOf(e.button.button), e.type == SDL_MOUSEBUTTONDOWN,
                               screenPoint(top, e.button.x, e.button.y));
        break;
      }
      case SDL_MOUSEWHEEL: {
        rootValid_ = false;
        POINT p;
        win::GetCursorPos(&p);
        win::InjectMouseWheel(e.wheel.y * 120, p);
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        if (e.type == SDL_KEYDOWN) StartupTrace("key");  // when an answer arrived
        const int vk = VirtualKeyOf(e.key.keysym.sym);
        if (vk) win::InjectKey(vk, e.type == SDL_KEYDOWN);
        // Text input does not report the control characters.
        if (e.type == SDL_KEYDOWN)
          if (int c = ControlCharOf(e.key.keysym.sym)) win::InjectChar(static_cast<char32_t>(c));
        break;
      }
      case SDL_TEXTINPUT:
        for (char32_t c : text::ToU32(e.text.text)) win::InjectChar(c);
        break;
      case SDL_WINDOWEVENT: {
        const HWND top = topOf(e.window.windowID);
        if (!top) break;
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) win::PostMessage(top, win::WM_CLOSE, 0, 0);
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED) shown_[top].generation = 0;
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && managed_) activatedByDesktop(top);
        // The desktop moved or resized the window (a window manager's move,
        // tiling, maximising, placing a new window): ours follows, so that
        // screen points and the windows placed by it are where it is shown.
        if (e.window.event == SDL_WINDOWEVENT_MOVED) placedByDesktop(top, POINT{e.window.data1, e.window.data2}, {});
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
          placedByDesktop(top, {}, SIZE{e.window.data1, e.window.data2});
        // The desktop minimised or restored the window: ours follows.
        if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
          shown_[top].minimised = true;
          win::ShowWindow(top, win::SW_MINIMIZE);
        }
        if (e.window.event == SDL_WINDOWEVENT_RESTORED && shown_[top].minimised) {
          shown_[top].minimised = false;
          win::ShowWindow(top, win::SW_RESTORE);
        }
        break;
      }
      case SDL_QUIT:
        win::PostQuitMessage(0);
        break;
      default:
        break;
    }
  }
}

// SDL's own wait, when an event arrives during it, sends a wake-up message to
// its newest window through a second connection; when that window is a pop-up
// menu being closed, the server may see it destroyed first and fail the send
// (BadWindow, X_SendEvent). Waiting on the connection here sends nothing.
void SdlBackend::waitX11(int64_t totalMs, std::span<pollfd> fds) {
  SDL_PumpEvents();  // reads what the connection holds already
  if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return;
  std::vector<pollfd> all(fds.begin(), fds.end());
  all.push_back(pollfd{xfd_, POLLIN, 0});
  if (poll(all.data(), all.size(), static_cast<int>(std::min<int64_t>(totalMs, 1 << 30))) <= 0) return;
  for (size_t i = 0; i < fds.size(); ++i) fds[i].revents = all[i].revents;
}

void SdlBackend::waitInput(win::Duration timeout, std::span<pollfd> fds) {
  int64_t totalMs = std::max<int64_t>(0, (timeout.count() + 999) / 1000);
  if (pending_) {
    const int64_t dueMs = (lastPresentUs_ + kMinPresentIntervalUs - RealMicros() + 999) / 1000;
    totalMs = std::clamp<int64_t>(dueMs, 0, totalMs);
  }
  if (xfd_ >= 0) {
    waitX11(totalMs, fds);
    return;
  }
  if (fds.empty()) {
    SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min<int64_t>(totalMs, 1 << 30)));
    return;
  }
  const int64_t end = RealMicros() + totalMs * 1000;
  for (;;) {
    if (poll(fds.data(), fds.size(), 0) > 0) return;
    const int64_t left = (end - RealMicros()) / 1000;
    if (left <= 0) return;
    if (SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min<int64_t>(left, kSliceMs)))) return;
  }
}

void SdlBackend::cursorChanged(HCURSOR cursor) {
  if (!cursor) {
    SDL_ShowCursor(SDL_DISABLE);
    return;
  }
  SDL_ShowCursor(SDL_ENABLE);
  auto it = cursors_.find(cursor);
  if (it == cursors_.end()) {
    SDL_Cursor* c = nullptr;
    if (const win::CursorImage* img = win::GetCursorImage(cursor)) {
      std::vector<uint32_t> pixels = img->argb;
      SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), img->width, img->height, 32, img->width * 4,
                                                          SDL_PIXELFORMAT_ARGB8888);
      if (s) {
        c = SDL_CreateColorCursor(s, img->hotSpot.x, img->hotSpot.y);
        SDL_FreeSurface(s);
      }
    } else {
      c = SDL_CreateSystemCursor(SystemCursorOf(win::GetStockCursorId(cursor)));
    }
    if (!c) return;
    it = cursors_.emplace(cursor, c).first;
  }
  SDL_SetCursor(it->second);
}

void SdlBackend::warpPointer(POINT screen) { SDL_WarpMouseGlobal(screen.x, screen.y); }

}  // namespace present
