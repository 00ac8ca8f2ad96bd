/*
 * Runs a single drag of a control at a time, through one shared tracker window that holds the
 * mouse capture. BeginDrag sets up the tracker and captures the mouse. Each move finds the control
 * or form under the pointer and raises DragOver there: leave on the old target, then enter on the
 * new one, or over when the target is unchanged. A release raises DragDrop on the target under the
 * cursor. A lost capture, EndDrag, or a new BeginDrag ends the drag and puts back the cursor
 * override that was in force before it.
 */
#include "platform/forms/DragDrop.h"

#include <memory>

#include "platform/forms/Container.h"
#include "platform/forms/Form.h"
#include "platform/forms/MousePointer.h"
#include "platform/forms/UserControl.h"
#include "platform/forms/Extender.h"
#include "platform/forms/WindowHost.h"
#include "platform/win/WindowSystem.h"

namespace forms {

namespace {

// What lies under the pointer: a control or a form, and the point in its
// own pixels.
struct Target {
  Control* control = nullptr;
  Form* form = nullptr;
  POINT px{};
  bool operator==(const Target& o) const { return control == o.control && form == o.form; }
};

// A windowless control inside a container wins over the container's own window, and its point is
// made relative to the control's pixel rect. Otherwise the window's handler is matched as a
// control, then as a user control (reported through its extender), then as a form. When nothing
// matches, both fields stay null.
Target TargetAt(POINT screen) {
  Target t;
  const HWND under = win::WindowFromPoint(screen);
  if (!under) return t;
  POINT client = screen;
  win::ScreenToClient(under, &client);
  MessageHandler* h = HandlerOf(under);
  Container* container = dynamic_cast<Container*>(h);
  if (container) {
    if (Control* c = container->WindowlessAt(client)) {
      const RECT r = c->PixelRect();
      t.control = c;
      t.px = POINT{client.x - r.left, client.y - r.top};
      return t;
    }
  }
  t.px = client;
  if (auto* c = dynamic_cast<Control*>(h)) t.control = c;
  else if (auto* uc = dynamic_cast<UserControl*>(h)) t.control = uc->GetExtender();
  else if (auto* f = dynamic_cast<Form*>(h)) t.form = f;
  return t;
}

// The window that holds the mouse capture during a drag: moves raise
// DragOver, a release drops, the loss of the capture cancels.
class Tracker final : public InputTarget {
 public:
  // Every message goes through Decode, which calls back into OnMouse, OnCaptureLost or OnMessage.
  LRESULT HandleMessage(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) override {
    return Decode(h, msg, wParam, lParam);
  }
  void over(POINT screen);
  void finish(bool drop);

  HWND hwnd = 0;
  std::weak_ptr<automation::Dispatch> sourceRef;
  Control* source = nullptr;
  Target last;
  HCURSOR previousOverride = 0;
  bool active = false;

 protected:
  void OnMouse(MouseInput& e) override;
  void OnCaptureLost(CaptureLostInput& e) override {
    // Capture moving to any other window cancels the drag without a drop.
    if (e.to != hwnd) finish(false);
  }
  LRESULT OnMessage(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) override {
    // Forgets the window once it is destroyed, so BeginDrag's IsWindow check creates a new one.
    if (msg == win::WM_NCDESTROY && hwnd == h) hwnd = 0;
    return win::DefWindowProc(h, msg, wParam, lParam);
  }
  // Presses and the wheel mean nothing to the tracker.
  LRESULT DefaultMouse(HWND h, MouseInput& e) override { return win::DefWindowProc(h, e.message, e.wParam, e.lParam); }
  HWND MouseWindow() const override { return hwnd; }
  float ToMouseUnits(int px) const override { return static_cast<float>(px); }
  // One pixel per unit over a 1x1 area, because moves are only turned into screen points here.
  SIZE MouseArea() const override { return SIZE{1, 1}; }
};

// A single tracker for the whole program, built on first use.
Tracker& T() {
  static Tracker t;
  return t;
}

float Units(const Target& t, int px) {
  if (t.control) return static_cast<float>(PixelsToUnits(px, t.control->MouseScaleMode()));
  if (t.form) return t.form->ToMouseUnits(px);
  return static_cast<float>(px);
}

void RaiseOver(const Target& t, Control& src, int16_t state) {
  const float x = Units(t, t.px.x), y = Units(t, t.px.y);
  if (t.control) t.control->DragOver(src, x, y, state);
  else if (t.form) t.form->DragOver(src, x, y, state);
}

void Tracker::over(POINT screen) {
  // Holding the weak reference keeps the source alive while DragOver handlers run.
  if (!active || !source) return;
  const Target now = TargetAt(screen);
  auto keep = sourceRef.lock();
  if (!(now == last)) {
    // The leaving target gets the pointer in its own window's client pixels, since TargetAt only
    // measured the new target.
    if (last.control || last.form) {
      Target leaving = last;
      POINT p = screen;
      const HWND h = leaving.control && leaving.control->hWnd() ? leaving.control->hWnd()
                                                                : (leaving.form ? leaving.form->hWnd() : 0);
      if (h) win::ScreenToClient(h, &p);
      leaving.px = p;
      RaiseOver(leaving, *source, vbLeave);
    }
    last = now;
    // Tests active again because a leave handler may have ended the drag, which also clears
    // source.
    if (active && (now.control || now.form)) RaiseOver(now, *source, vbEnter);
  } else {
    last = now;
    if (now.control || now.form) RaiseOver(now, *source, vbOver);
  }
}

void Tracker::finish(bool drop) {
  if (!active) return;
  // Cleared before ReleaseCapture, so the capture-lost message that the release sends returns at
  // the first line instead of running finish twice.
  active = false;
  auto keep = sourceRef.lock();
  Control* src = source;
  source = nullptr;
  if (win::GetCapture() == hwnd) win::ReleaseCapture();
  win::SetOverrideCursor(previousOverride);
  POINT p;
  win::GetCursorPos(&p);
  const Target t = TargetAt(p);
  last = Target{};
  // The target is computed even for a cancel, but only a drop with a source raises DragDrop.
  if (!drop || !src) return;
  const float x = Units(t, t.px.x), y = Units(t, t.px.y);
  if (t.control) t.control->DragDrop(*src, x, y);
  else if (t.form) t.form->DragDrop(*src, x, y);
}

void Tracker::OnMouse(MouseInput& e) {
  if (e.kind == MouseKind::Move) {
    POINT p = e.point;
    win::ClientToScreen(hwnd, &p);
    over(p);
  } else if (e.kind == MouseKind::Release) {
    finish(true);
  } else {
    // Presses and the wheel go to DefaultMouse.
    e.ignore();
  }
}

}  // namespace

void BeginDrag(Control& source) {
  auto& t = T();
  // Starting a new drag cancels the running one without a drop.
  if (t.active) t.finish(false);
  if (!win::IsWindow(t.hwnd)) t.hwnd = CreateHostedWindow("FormsDragTracker", win::WS_POPUP, win::WS_EX_NOACTIVATE, 0, 0, 1, 1, 0, &t);
  t.source = &source;
  t.sourceRef = source.weak_from_this();
  t.active = true;
  t.last = Target{};
  t.previousOverride = win::GetOverrideCursor();
  HCURSOR c = CursorForPointer(vbCustom, source.DragIcon());
  // Falls back to the standard arrow when the drag icon yields no cursor.
  win::SetOverrideCursor(c ? c : win::LoadCursor(0, win::IDC_ARROW));
  win::SetCapture(t.hwnd);
  POINT p;
  win::GetCursorPos(&p);
  // Raises vbEnter at once on whatever is under the pointer.
  t.over(p);
}

void EndDrag(Control& source, bool drop) {
  auto& t = T();
  // A call for any other control, or when no drag is running, does nothing.
  if (t.active && t.source == &source) t.finish(drop);
}

bool IsDragging() { return T().active; }
Control* DragSource() { return T().active ? T().source : nullptr; }

void ResetDrag() {
  auto& t = T();
  t.active = false;
  t.source = nullptr;
  t.sourceRef.reset();
  t.last = Target{};
  t.hwnd = 0;
  t.previousOverride = 0;
}

}  // namespace forms
