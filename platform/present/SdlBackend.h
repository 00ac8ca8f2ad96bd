// The SDL backend: every visible top-level window becomes a borderless SDL
// window at the same screen position, showing the window's composed frame
// (uploaded when it changed, presents at least 8 ms apart, or at once when a
// frame asks for it); mouse,
// keyboard and text input from SDL are fed into the window system.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/present/Backend.h"
#include "platform/present/X11Image.h"
#include "platform/win/FrameParts.h"

struct SDL_Window;
struct SDL_Cursor;

namespace present {

class SdlBackend final : public Backend {
 public:
  // Null when SDL's video system cannot start (error says why).
  static std::shared_ptr<SdlBackend> Create(std::string* error = nullptr);
  ~SdlBackend() override;

  bool interactive() const override { return true; }
  void pollInput() override;
  void waitInput(win::Duration timeout, std::span<pollfd> fds) override;
  void windowChanged(HWND topLevel) override;
  void present() override;
  void presentNow() override;
  uint64_t framesShown() const override { return framesShown_; }
  void cursorChanged(HCURSOR cursor) override;
  void warpPointer(POINT screen) override;
  std::shared_ptr<gdi::Surface> shownPixels(HWND topLevel) override;
  const char* name() const override { return "sdl"; }

  // Uploads every changed window now, ignoring the rate limit, and returns
  // once the display has them.
  void flush();

 private:
  struct Shown {
    SDL_Window* window = nullptr;
    uint64_t generation = 0;
    RECT rect;
    std::string title;
    bool visible = false;
    bool passive = false;  // never activated (tooltips, pop-up menus)
    bool minimised = false;
    win::FrameRecord record;  // what the window shows, to upload only what changed
    // The picture shared with the X server; null: SDL's window surface.
    std::unique_ptr<X11Image> image;
    bool sdlSurface = false;  // no shared picture could be made
  };
  SdlBackend() = default;
  void upload(HWND top, Shown& s);
  bool uploadArea(HWND top, Shown& s, const RECT& changed, X11Image* image, SDL_Surface* target, bool tracing);
  void uploadChanged();
  X11Image* imageOf(Shown& s, const RECT& placed);
  bool changed() const;  // a shown window's frame is not what was uploaded
  void sync(HWND top);
  HWND topOf(uint32_t sdlWindowId) const;
  POINT screenPoint(HWND top, int x, int y);
  void drop(HWND top);
  void raiseIfFront(HWND top, Shown& s);
  void describe(HWND top, Shown& s);
  static std::string titleOf(HWND top);
  void followActive();
  void activatedByDesktop(HWND top);
  void placedByDesktop(HWND top, std::optional<POINT> at, std::optional<SIZE> size);
  bool keepKeyboardFocus();  // false: no active window of ours is shown
  void focusOnPress(HWND top);
  void waitX11(int64_t totalMs, std::span<pollfd> fds);

  std::map<HWND, Shown> shown_;
  std::map<HCURSOR, SDL_Cursor*> cursors_;
  int64_t lastPresentUs_ = 0;
  uint64_t framesShown_ = 0;
  POINT root_;  // screen point of the X11 event that comes with the next mouse event
  bool rootValid_ = false;
  bool pending_ = false;  // a present was skipped by the rate limit
  HWND raised_ = 0;       // the window last brought to the front
  int xfd_ = -1;           // the X connection, once a window is shown through one
  bool refocus_ = false;  // a window that may have had the keyboard was hidden or closed
  bool managed_ = false;  // a window manager runs on the X display
  unsigned long inputTime_ = 0;  // X server time of the person's last press
  HWND activeShown_ = 0;  // the window the window manager was last asked to activate
};

}  // namespace present
