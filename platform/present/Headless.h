// The backend without a display: nothing is shown, modal answers come from
// the scripted responder, and waits block only on timers and descriptors.
// The helpers below deliver input the way a person would, at client
// coordinates of a window, through the same path as real input.
#pragma once

#include <span>
#include <string_view>

#include "platform/present/Backend.h"
#include "platform/win/Input.h"

namespace present {

class Headless final : public Backend {
 public:
  // personAnswers: modal windows and pop-up menus run for real and are
  // answered by input the test has queued (or queues from a timer).
  explicit Headless(bool personAnswers = false) : personAnswers_(personAnswers) {}
  bool interactive() const override { return personAnswers_; }
  void pollInput() override {}
  void waitInput(win::Duration timeout, std::span<pollfd> fds) override;
  void windowChanged(HWND) override {}
  void present() override {}
  // Nothing to show; the pointer is kept so tests can read what is shown.
  void cursorChanged(HCURSOR cursor) override { cursor_ = cursor; }
  HCURSOR shownCursor() const { return cursor_; }
  std::shared_ptr<gdi::Surface> shownPixels(HWND topLevel) override;
  const char* name() const override { return "headless"; }

 private:
  bool personAnswers_;
  HCURSOR cursor_ = 0;
};

// ---- input at client coordinates; each call queues input only (run the
// loop, e.g. win::DoEvents, to deliver it) ----
POINT ToScreen(HWND hwnd, int x, int y);
void MoveTo(HWND hwnd, int x, int y);
void Press(HWND hwnd, int x, int y, win::MouseButton button = win::MouseButton::Left);
void Release(HWND hwnd, int x, int y, win::MouseButton button = win::MouseButton::Left);
// Move, press and release at one point.
void Click(HWND hwnd, int x, int y, win::MouseButton button = win::MouseButton::Left);
// Two clicks at one point with no time between them.
void DoubleClick(HWND hwnd, int x, int y);
// Press at one point, move in `steps` even steps to the other, release.
void Drag(HWND hwnd, POINT from, POINT to, int steps = 4, win::MouseButton button = win::MouseButton::Left);
// Key down and up.
void PressKey(int vk);
// One character per code point (WM_CHAR), without key messages.
void TypeText(std::string_view utf8);

// ---- reading what is shown ----
// The colour at a client point of any window as the screen shows it (its
// top-level frame composed); CLR_INVALID outside the window.
COLORREF PixelAt(HWND hwnd, int x, int y);

}  // namespace present
