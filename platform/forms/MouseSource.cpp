#include "platform/forms/MouseSource.h"

#include "platform/forms/Control.h"
#include "platform/win/Input.h"
#include "platform/win/Messages.h"

namespace forms {

MouseSource::~MouseSource() = default;

int16_t CurrentShiftState() {
  int16_t s = 0;
  if (win::GetKeyState(win::VK_SHIFT) < 0) s |= vbShiftMask;
  if (win::GetKeyState(win::VK_CONTROL) < 0) s |= vbCtrlMask;
  if (win::GetKeyState(win::VK_MENU) < 0) s |= vbAltMask;
  return s;
}

void MouseSource::RouteMouse(UINT msg, WPARAM wParam, POINT px) {
  int16_t button = 0;
  enum { Down, Up, Dbl, Move } kind = Move;
  switch (msg) {
    case win::WM_LBUTTONDOWN: button = vbLeftButton; kind = Down; break;
    case win::WM_RBUTTONDOWN: button = vbRightButton; kind = Down; break;
    case win::WM_MBUTTONDOWN: button = vbMiddleButton; kind = Down; break;
    case win::WM_LBUTTONUP: button = vbLeftButton; kind = Up; break;
    case win::WM_RBUTTONUP: button = vbRightButton; kind = Up; break;
    case win::WM_MBUTTONUP: button = vbMiddleButton; kind = Up; break;
    case win::WM_LBUTTONDBLCLK: button = vbLeftButton; kind = Dbl; break;
    case win::WM_RBUTTONDBLCLK: button = vbRightButton; kind = Down; break;
    case win::WM_MBUTTONDBLCLK: button = vbMiddleButton; kind = Down; break;
    case win::WM_MOUSEMOVE: break;
    default: return;
  }
  const HWND hwnd = MouseWindow();
  // Buttons the message reports as held; a press counts its own button.
  int held = 0;
  if (wParam & win::MK_LBUTTON) held |= vbLeftButton;
  if (wParam & win::MK_RBUTTON) held |= vbRightButton;
  if (wParam & win::MK_MBUTTON) held |= vbMiddleButton;
  // Presses tracked while the window held the capture end with it: a pop-up
  // menu that took the capture also took their releases.
  if (kind != Move && hwnd && win::GetCapture() != hwnd) buttonsDown_ &= held;
  int16_t shift = CurrentShiftState();
  float x = ToMouseUnits(px.x), y = ToMouseUnits(px.y);
  switch (kind) {
    case Down:
      buttonsDown_ |= button;
      if (hwnd && win::GetCapture() != hwnd) win::SetCapture(hwnd);
      TakeFocusOnPress();
      if (button == vbLeftButton) {
        leftDown_ = true;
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
      const bool wasLeftPress = button == vbLeftButton && leftDown_;
      if (button == vbLeftButton) leftDown_ = false;
      buttonsDown_ &= ~button & held;
      if (!buttonsDown_ && hwnd && win::GetCapture() == hwnd) win::ReleaseCapture();
      MouseUp(button, shift, x, y);
      const SIZE area = MouseArea();
      const bool inside = px.x >= 0 && px.y >= 0 && px.x < area.cx && px.y < area.cy;
      if (wasLeftPress && inside) OnLeftClick();
      break;
    }
    case Move: {
      int16_t buttons = static_cast<int16_t>(held);
      MouseMove(buttons, shift, x, y);
      break;
    }
  }
}

}  // namespace forms
