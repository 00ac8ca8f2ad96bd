// The X11 backend: every visible top-level window becomes a borderless X
// window at the same screen position, showing the window's composed frame
// (uploaded when it changed, presents at least 8 ms apart, or at once when a
// frame asks for it); pointer, keyboard and text input (through the X input
// method, opened once the first frame is shown or a key comes before) are
// fed into the window system.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/present/Backend.h"
#include "platform/present/X11Image.h"
#include "platform/win/FrameParts.h"

struct _XDisplay;
struct _XIM;
struct _XIC;
union _XEvent;

namespace present {

class X11Backend final : public Backend {
 public:
  // Null when the display cannot be opened or shows no 32-bit pixels
  // (error says why).
  static std::shared_ptr<X11Backend> Create(std::string* error = nullptr);
  ~X11Backend() override;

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
  const char* name() const override { return "x11"; }

  // Uploads every changed window now, ignoring the rate limit, and returns
  // once the display has them.
  void flush();
  // The X window that shows a top-level window; 0 for none.
  unsigned long windowOf(HWND topLevel) const;
  // Whether the input method is open (after the first frame, or a key).
  bool inputMethodOpen() const { return im_ != nullptr; }
  // Whether a changed window waits for the rate limit to be shown.
  bool framePending() const { return pending_; }

 private:
  struct Shown {
    unsigned long window = 0;
    uint64_t generation = 0;
    RECT rect;
    std::string title;
    bool visible = false;
    bool passive = false;  // never activated (tooltips, pop-up menus)
    bool minimised = false;
    bool framed = false;   // a window manager put it into a window of its own
    win::FrameRecord record;  // what the window shows, to upload only what changed
    std::unique_ptr<X11Image> image;
    bool uploadTried = false;  // its first upload was made (or tried)
    _XIC* ic = nullptr;    // the input method's context, made at the first key
    std::deque<RECT> asked;  // placements asked of the server, not yet reported back
  };
  explicit X11Backend(_XDisplay* display) : display_(display) {}
  void create(HWND top, const RECT& r);
  void destroy(Shown& s);
  void place(Shown& s, const RECT& r);
  void upload(HWND top, Shown& s);
  static bool composeArea(HWND top, const RECT& changed, X11Image& image);
  void uploadChanged();
  X11Image* imageOf(Shown& s, const RECT& placed);
  bool changed() const;  // a shown window's frame is not what was uploaded
  bool firstShowing() const;  // a visible window waits for its first upload
  void sync(HWND top);
  HWND topOf(unsigned long window) const;
  void drop(HWND top);
  void raiseIfFront(HWND top, Shown& s);
  void describe(HWND top, Shown& s);
  static std::string titleOf(HWND top);
  void followActive();
  void activatedByDesktop(HWND top);
  void placedByDesktop(HWND top, const _XEvent& e);
  void minimisedByDesktop(HWND top);
  bool keepKeyboardFocus();  // false: no active window of ours is shown
  void focusOnPress(HWND top);
  void setInputFocus(Shown& s);
  void dispatch(_XEvent& e);
  void pointer(HWND top, _XEvent& e);
  void key(HWND top, _XEvent& e);
  void message(HWND top, _XEvent& e);
  void openInputMethod();
  _XIC* contextOf(Shown& s);
  void applyCursor(unsigned long window) const;

  _XDisplay* display_;
  std::map<HWND, Shown> shown_;
  std::map<HCURSOR, unsigned long> cursors_;
  unsigned long cursor_ = 0;       // the X cursor of our windows; 0: the default
  unsigned long blankCursor_ = 0;  // made when the cursor is first hidden
  std::optional<uint32_t> argbFormat_;  // for pointers in colour, 0: none; asked at the first
  int64_t lastPresentUs_ = 0;
  uint64_t framesShown_ = 0;
  bool pending_ = false;  // a present was skipped by the rate limit
  HWND raised_ = 0;       // the window last brought to the front
  HWND focused_ = 0;      // the window the X server gives the keyboard to
  HWND keyboardGiven_ = 0;  // without a window manager: the window last given the keyboard
  bool refocus_ = false;  // a window that may have had the keyboard was hidden or closed
  std::optional<bool> managed_;  // a window manager runs (asked when the first window shows)
  unsigned long inputTime_ = 0;  // X server time of the person's last press
  HWND activeShown_ = 0;  // the window the window manager was last asked to activate
  _XIM* im_ = nullptr;
  bool imTried_ = false;
};

}  // namespace present
