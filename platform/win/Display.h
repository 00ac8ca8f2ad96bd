// The seam between the window system and a presentation backend (a real
// display, or none). The loop asks the display for input and for blocking
// waits; the window system tells it when top-level windows change.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include <poll.h>

#include "platform/base/WinTypes.h"
#include "platform/win/Clock.h"

namespace win {

using namespace win32;

class Display {
 public:
  virtual ~Display();
  // A person answers modal windows and menus (no scripted responder).
  virtual bool interactive() const = 0;
  // Feeds pending device input through the Inject* calls; never blocks.
  virtual void pollInput() = 0;
  // Blocks up to `timeout` (real time) until device input arrives or one of
  // fds is ready (revents filled in); returns early on either.
  virtual void waitInput(Duration timeout, std::span<pollfd> fds) = 0;
  // A top-level window was created, shown, hidden, moved, resized, retitled
  // or destroyed (IsWindow tells which).
  virtual void windowChanged(HWND topLevel) = 0;
  // The loop finished a pass: show what changed (backends limit the rate).
  virtual void present() = 0;
  // A frame was just drawn (a walk step): show it now, before the next one
  // is drawn over it, whatever the rate limit.
  virtual void presentNow() { present(); }
  // How many pictures of windows went to the screen so far (0 where
  // nothing is shown).
  virtual uint64_t framesShown() const { return 0; }
  // The pointer shape changed.
  virtual void cursorChanged(HCURSOR cursor) = 0;
  // Moves the real pointer (SetCursorPos).
  virtual void warpPointer(POINT screen) {}
};

// Installs the display (null: none, which behaves as headless). The screen
// size of GetSystemMetrics is left alone; backends set it.
void SetDisplay(std::shared_ptr<Display> display);
Display* GetDisplay();

}  // namespace win
