/*
 * Turns mouse messages into the MouseDown, MouseMove, MouseUp, Click and DblClick events of any
 * object that implements the window, unit and area hooks. DecodeMouse fills a MouseInput from one
 * message. RouteMouse then tracks in buttonsDown_ the buttons pressed on this object and holds the
 * capture while any of them is down. It also records in leftDown_ whether the left press began
 * here, which Click requires. Subclasses can also act on a press through the focus and
 * automatic-drag hooks.
 */
#include "platform/forms/MouseSource.h"

#include "platform/forms/Control.h"
#include "platform/win/Input.h"
#include "platform/win/Messages.h"
#include "platform/win/WindowSystem.h"

namespace forms {

MouseSource::~MouseSource() = default;

int16_t CurrentShiftState() {
  int16_t s = 0;
  // GetKeyState is negative while a key is down, as of the time the current message was posted.
  if (win::GetKeyState(win::VK_SHIFT) < 0) s |= vbShiftMask;
  if (win::GetKeyState(win::VK_CONTROL) < 0) s |= vbCtrlMask;
  if (win::GetKeyState(win::VK_MENU) < 0) s |= vbAltMask;
  return s;
}

void MouseSource::RouteMouse(const MouseInput& e) {
  enum { Down, Up, Dbl, Move } kind = Move;
  switch (e.kind) {
    case MouseKind::Press: kind = Down; break;
    case MouseKind::Release: kind = Up; break;
    // Only the left button reports its second press as a double click.
    case MouseKind::DoubleClick: kind = e.button == vbLeftButton ? Dbl : Down; break;
    case MouseKind::Move: break;
    case MouseKind::Wheel: return;
  }
  int16_t button = e.button;
  const POINT px = e.point;
  const HWND hwnd = MouseWindow();
  // Buttons the message reports as held; a press counts its own button.
  const int held = e.held;
  // Presses tracked while the window held the capture end with it: a pop-up
  // menu that took the capture also took their releases.
  if (kind != Move && hwnd && win::GetCapture() != hwnd) buttonsDown_ &= held;
  int16_t shift = CurrentShiftState();
  // Coordinates are converted once here, so every event sees them in the object's scale.
  float x = ToMouseUnits(px.x), y = ToMouseUnits(px.y);
  switch (kind) {
    case Down:
      buttonsDown_ |= button;
      if (hwnd && win::GetCapture() != hwnd) win::SetCapture(hwnd);
      TakeFocusOnPress();
      if (button == vbLeftButton) {
        leftDown_ = true;
        // A drag that starts takes over the press: MouseDown is not raised, and clearing leftDown_
        // keeps the later release from giving Click.
        if (StartsAutomaticDrag()) {
          leftDown_ = false;
          return;
        }
      }
      MouseDown(button, shift, x, y);
      break;
    case Dbl:
      // The second press of a double click: DblClick instead of MouseDown,
      // and its release gives MouseUp without a second Click.
      buttonsDown_ |= button;
      leftDown_ = false;
      if (hwnd && win::GetCapture() != hwnd) win::SetCapture(hwnd);
      DblClick();
      break;
    case Up: {
      // Read before leftDown_ is cleared: Click needs a left press that came through Down here,
      // not a double click or a drag.
      const bool wasLeftPress = button == vbLeftButton && leftDown_;
      if (button == vbLeftButton) leftDown_ = false;
      // Clears this button and any button the message no longer reports as held. Example: left and
      // right tracked, left released with right still held, leaves right only.
      buttonsDown_ &= ~button & held;
      // The capture is released only when no tracked button remains, so a second button still down
      // keeps moves arriving.
      if (!buttonsDown_ && hwnd && win::GetCapture() == hwnd) win::ReleaseCapture();
      MouseUp(button, shift, x, y);
      const SIZE area = MouseArea();
      // The release point in client pixels must fall within MouseArea for Click, so releasing off
      // the object gives no Click.
      const bool inside = px.x >= 0 && px.y >= 0 && px.x < area.cx && px.y < area.cy;
      if (wasLeftPress && inside) OnLeftClick();
      break;
    }
    case Move: {
      // Move reports the buttons the message says are held, not buttonsDown_.
      int16_t buttons = static_cast<int16_t>(held);
      MouseMove(buttons, shift, x, y);
      break;
    }
  }
}

bool DecodeMouse(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, MouseInput& e) {
  struct Kind {
    UINT msg;
    MouseKind kind;
    int16_t button;
  };
  static constexpr Kind kinds[] = {
      {win::WM_MOUSEMOVE, MouseKind::Move, 0},
      {win::WM_LBUTTONDOWN, MouseKind::Press, vbLeftButton},
      {win::WM_RBUTTONDOWN, MouseKind::Press, vbRightButton},
      {win::WM_MBUTTONDOWN, MouseKind::Press, vbMiddleButton},
      {win::WM_LBUTTONUP, MouseKind::Release, vbLeftButton},
      {win::WM_RBUTTONUP, MouseKind::Release, vbRightButton},
      {win::WM_MBUTTONUP, MouseKind::Release, vbMiddleButton},
      {win::WM_LBUTTONDBLCLK, MouseKind::DoubleClick, vbLeftButton},
      {win::WM_RBUTTONDBLCLK, MouseKind::DoubleClick, vbRightButton},
      {win::WM_MBUTTONDBLCLK, MouseKind::DoubleClick, vbMiddleButton},
      {win::WM_MOUSEWHEEL, MouseKind::Wheel, 0},
  };
  const Kind* k = nullptr;
  for (const Kind& c : kinds)
    if (c.msg == msg) k = &c;
  if (!k) return false;
  e.message = msg;
  e.wParam = wParam;
  e.lParam = lParam;
  e.kind = k->kind;
  e.button = k->button;
  // For WM_MOUSEWHEEL the key flags are in the low word of wParam and the delta in the high word;
  // other messages carry the flags in the whole wParam.
  const WPARAM flags = k->kind == MouseKind::Wheel ? win::LOWORD(wParam) : wParam;
  e.held = static_cast<int16_t>(((flags & win::MK_LBUTTON) ? vbLeftButton : 0) |
                                ((flags & win::MK_RBUTTON) ? vbRightButton : 0) |
                                ((flags & win::MK_MBUTTON) ? vbMiddleButton : 0));
  e.keys = static_cast<int16_t>(((flags & win::MK_SHIFT) ? vbShiftMask : 0) | ((flags & win::MK_CONTROL) ? vbCtrlMask : 0));
  // Wheel messages carry screen coordinates and are converted to client coordinates below; the
  // others are already client-relative.
  e.point = win::PointFromLParam(lParam);
  if (k->kind == MouseKind::Wheel) {
    e.delta = static_cast<int16_t>(win::HIWORD(wParam));
    // Integer division by 120: a delta of 240 gives 2 notches, and a partial delta of 60 gives 0.
    e.notches = e.delta / 120;
    win::ScreenToClient(hwnd, &e.point);
  }
  return true;
}

}  // namespace forms
