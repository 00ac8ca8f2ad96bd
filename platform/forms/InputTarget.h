// Window messages decoded once into typed events. A control, form or user
// control overrides the handlers for what it does itself; an event it
// ignores goes on to the default handling of its kind (for keys: the form's
// preview, then the public KeyDown/KeyUp/KeyPress; for the mouse: the
// windowless child under the pointer, else the public mouse events), and
// what has no handling at all to the window system's default. Messages
// without a typed form reach OnMessage.
#pragma once

#include <cstdint>

#include "platform/base/WinTypes.h"
#include "platform/forms/InputEvents.h"
#include "platform/forms/MouseSource.h"
#include "platform/forms/WindowHost.h"

namespace forms {

using namespace win32;

class Container;

class InputTarget : public MessageHandler, public MouseSource {
 public:
  // The target as the container of windowless controls, if it is one.
  virtual Container* AsContainer() { return nullptr; }

 protected:
  // Decodes one message of the target's window and hands it to its
  // handler; without handlers, straight to the default handling.
  LRESULT Decode(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool handlers = true);

  // ---- the handlers: accept (the default) or ignore ----
  virtual void OnMouse(MouseInput& e) { e.ignore(); }
  virtual void OnKey(KeyInput& e) { e.ignore(); }
  virtual void OnChar(CharInput& e) { e.ignore(); }
  virtual void OnFocus(FocusInput& e) { e.ignore(); }
  virtual void OnTimer(TimerInput& e) { e.ignore(); }
  virtual void OnCaptureLost(CaptureLostInput& e) { e.ignore(); }
  virtual void OnCursorQuery(CursorQueryInput& e) { e.ignore(); }
  // The window's client area needs painting (between the window system's
  // begin and end of painting, which the target does) or changed size.
  virtual void PaintWindow(HWND hwnd);
  virtual void WindowSized() {}
  // Every message without a typed form.
  virtual LRESULT OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

  // ---- the default handling of what the handlers ignore ----
  // Mouse buttons and moves go to the windowless child under the pointer
  // or to the public mouse events; the wheel to the window system.
  virtual LRESULT DefaultMouse(HWND hwnd, MouseInput& e);
  virtual LRESULT DefaultKey(HWND hwnd, KeyInput& e);
  virtual LRESULT DefaultChar(HWND hwnd, CharInput& e);
  virtual LRESULT DefaultFocus(HWND hwnd, FocusInput& e);
  virtual LRESULT DefaultCursorQuery(HWND hwnd, CursorQueryInput& e);

  // Runs the default handling now (a handler that acts after it) and
  // accepts the event.
  template <class E>
  void PassOn(HWND hwnd, E& e) {
    e.result = Default(hwnd, e);
    e.accept();
  }

 private:
  LRESULT Default(HWND hwnd, MouseInput& e) { return DefaultMouse(hwnd, e); }
  LRESULT Default(HWND hwnd, KeyInput& e) { return DefaultKey(hwnd, e); }
  LRESULT Default(HWND hwnd, CharInput& e) { return DefaultChar(hwnd, e); }
  LRESULT Default(HWND hwnd, FocusInput& e) { return DefaultFocus(hwnd, e); }
  LRESULT Default(HWND hwnd, CursorQueryInput& e) { return DefaultCursorQuery(hwnd, e); }
  LRESULT Default(HWND hwnd, InputEvent& e);
  template <class E>
  LRESULT Deliver(HWND hwnd, E& e, void (InputTarget::*handler)(E&), bool handlers);
};

}  // namespace forms
