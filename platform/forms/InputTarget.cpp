/*
 * Turns each window message into a typed event, runs the target's handler, and falls back to the
 * default of the event's kind when the handler ignores it. The Default overloads resolve by static
 * type, so mouse, key, char, focus and cursor events reach their own overridable defaults, while
 * timer and capture events go straight to the window system's. Erase, paint and size messages are
 * answered here without a handler, and anything else goes to OnMessage.
 */
#include "platform/forms/InputTarget.h"

#include "platform/forms/Container.h"
#include "platform/win/WindowSystem.h"

namespace forms {

template <class E>
LRESULT InputTarget::Deliver(HWND hwnd, E& e, void (InputTarget::*handler)(E&), bool handlers) {
  if (handlers) (this->*handler)(e);
  else e.ignore();
  // An accepted event returns the result its handler set, 0 unless changed; an ignored one returns
  // whatever its default handling gives.
  return e.accepted() ? e.result : Default(hwnd, e);
}

LRESULT InputTarget::Decode(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool handlers) {
  auto fill = [&](InputEvent& e) {
    e.message = msg;
    e.wParam = wParam;
    e.lParam = lParam;
  };
  if (MouseInput e; DecodeMouse(hwnd, msg, wParam, lParam, e)) return Deliver(hwnd, e, &InputTarget::OnMouse, handlers);
  switch (msg) {
    case win::WM_KEYDOWN:
    case win::WM_KEYUP: {
      KeyInput e;
      fill(e);
      e.down = msg == win::WM_KEYDOWN;
      e.vk = static_cast<int>(wParam);
      return Deliver(hwnd, e, &InputTarget::OnKey, handlers);
    }
    case win::WM_CHAR: {
      CharInput e;
      fill(e);
      e.ch = static_cast<char32_t>(wParam);
      return Deliver(hwnd, e, &InputTarget::OnChar, handlers);
    }
    case win::WM_SETFOCUS:
    case win::WM_KILLFOCUS: {
      FocusInput e;
      fill(e);
      e.gained = msg == win::WM_SETFOCUS;
      // For WM_SETFOCUS wParam is the window that lost the focus; for WM_KILLFOCUS, the window
      // taking it.
      e.other = static_cast<HWND>(wParam);
      return Deliver(hwnd, e, &InputTarget::OnFocus, handlers);
    }
    case win::WM_TIMER: {
      TimerInput e;
      fill(e);
      e.id = wParam;
      return Deliver(hwnd, e, &InputTarget::OnTimer, handlers);
    }
    case win::WM_CAPTURECHANGED: {
      CaptureLostInput e;
      fill(e);
      e.to = static_cast<HWND>(lParam);
      return Deliver(hwnd, e, &InputTarget::OnCaptureLost, handlers);
    }
    case win::WM_SETCURSOR: {
      CursorQueryInput e;
      fill(e);
      return Deliver(hwnd, e, &InputTarget::OnCursorQuery, handlers);
    }
    case win::WM_ERASEBKGND:
      return 1;  // painting covers the whole client area
    case win::WM_PAINT:
      PaintWindow(hwnd);
      return 0;
    case win::WM_SIZE:
      WindowSized();
      return 0;
    default:
      return OnMessage(hwnd, msg, wParam, lParam);
  }
}

void InputTarget::PaintWindow(HWND hwnd) {
  win::PAINTSTRUCT ps;
  // An empty begin and end pair, so a target that does not override painting draws nothing.
  win::BeginPaint(hwnd, &ps);
  win::EndPaint(hwnd, &ps);
}

LRESULT InputTarget::OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return win::DefWindowProc(hwnd, msg, wParam, lParam);
}

LRESULT InputTarget::Default(HWND hwnd, InputEvent& e) { return win::DefWindowProc(hwnd, e.message, e.wParam, e.lParam); }

LRESULT InputTarget::DefaultMouse(HWND hwnd, MouseInput& e) {
  if (e.kind == MouseKind::Wheel) return Default(hwnd, static_cast<InputEvent&>(e));
  Container* container = AsContainer();
  // A container first offers the event to its windowless children; only when none takes it, or the
  // target is no container, does it go to RouteMouse. Either way the result is 0.
  if (!container || !container->RouteToWindowless(e)) RouteMouse(e);
  return 0;
}

LRESULT InputTarget::DefaultKey(HWND hwnd, KeyInput& e) { return Default(hwnd, static_cast<InputEvent&>(e)); }
LRESULT InputTarget::DefaultChar(HWND hwnd, CharInput& e) { return Default(hwnd, static_cast<InputEvent&>(e)); }
LRESULT InputTarget::DefaultFocus(HWND hwnd, FocusInput& e) { return Default(hwnd, static_cast<InputEvent&>(e)); }
LRESULT InputTarget::DefaultCursorQuery(HWND hwnd, CursorQueryInput& e) {
  return Default(hwnd, static_cast<InputEvent&>(e));
}

}  // namespace forms
