// Window messages decoded once into typed events, each of which its
// handler accepts (done) or ignores (the default handling runs next).
#pragma once

#include <cstdint>

#include "platform/base/WinTypes.h"

namespace forms {

using namespace win32;

// What every decoded event carries: whether the handler took it, the
// result its window procedure returns, and the message it came from.
struct InputEvent {
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  LRESULT result = 0;

  void accept() { accepted_ = true; }
  // The default handling runs after the handler.
  void ignore() { accepted_ = false; }
  bool accepted() const { return accepted_; }

 private:
  bool accepted_ = true;
};

enum class MouseKind { Press, DoubleClick, Release, Move, Wheel };

struct MouseInput : InputEvent {
  MouseKind kind = MouseKind::Move;
  int16_t button = 0;  // vbLeftButton, vbRightButton, vbMiddleButton; 0 for moves and the wheel
  int16_t held = 0;    // the buttons held, as the message reports them
  int16_t keys = 0;    // vbShiftMask and vbCtrlMask, as the message reports them
  POINT point{};       // client pixels (the wheel's too)
  int delta = 0;       // wheel turn in 120ths of a notch, positive away from the person
  int notches = 0;     // whole wheel notches
};

struct KeyInput : InputEvent {
  bool down = true;
  int vk = 0;
};

struct CharInput : InputEvent {
  char32_t ch = 0;
};

struct FocusInput : InputEvent {
  bool gained = true;
  HWND other = 0;  // the window that lost or takes the focus
};

struct TimerInput : InputEvent {
  WPARAM id = 0;
};

struct CaptureLostInput : InputEvent {
  HWND to = 0;  // the window that takes the capture
};

// The window system asks which pointer to show.
struct CursorQueryInput : InputEvent {};

// Decodes a mouse button, move or wheel message of `hwnd`; false for
// any other message.
bool DecodeMouse(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, MouseInput& e);

}  // namespace forms
