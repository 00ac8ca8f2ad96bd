// The window's mouse and keys handed to the engine in the order they came:
// keys paced apart, and neither overtaking the other.
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "platform/webengine/EngineViewImpl.h"

namespace webengine {

namespace {

using Impl = EngineView::Impl;

constexpr guint kKeyPause = 15;  // milliseconds between key events

GdkDevice* Pointer() { return gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())); }
GdkDevice* Keyboard() { return gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())); }

// Increasing times: the engine takes equal times for repeats of one event.
guint32 EventTime() {
  static guint32 last = 0;
  const auto now = static_cast<guint32>(g_get_monotonic_time() / 1000);
  last = std::max(last + 1, now);
  return last;
}

guint StateOf(int modifiers) {
  guint state = 0;
  if (modifiers & 1) state |= GDK_SHIFT_MASK;
  if (modifiers & 2) state |= GDK_CONTROL_MASK;
  if (modifiers & 4) state |= GDK_MOD1_MASK;
  return state;
}

void OnTrip(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::weak_ptr<Impl>> weak(static_cast<std::weak_ptr<Impl>*>(data));
  if (JSCValue* v = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr))
    g_object_unref(v);
  auto self = weak->lock();
  if (!self || !self->view) return;
  if (self->unsettled > 0) {
    --self->unsettled;
    self->Trip();
    return;
  }
  self->tripping = false;
  if (!self->keyTimer) self->SendKey();
}

gboolean OnKeyTimer(gpointer data) {
  static_cast<Impl*>(data)->SendKey();
  return G_SOURCE_REMOVE;
}

// A pointer event of the kind `part` names, at (x, y) of the view's window.
template <typename E>
GdkEvent* PointerEvent(GdkEventType type, E GdkEvent::*part, GdkWindow* target, int x, int y, guint state) {
  GdkEvent* ev = gdk_event_new(type);
  E& e = ev->*part;
  e.window = GDK_WINDOW(g_object_ref(target));
  e.send_event = TRUE;
  e.time = EventTime();
  e.x = x;
  e.y = y;
  e.x_root = x;
  e.y_root = y;
  e.state = state;
  gdk_event_set_device(ev, Pointer());
  return ev;
}

}  // namespace

// A mouse event behind keys still waiting goes after them.
void Impl::SendMouse(GdkEvent* ev) {
  if (!keys.empty() || keySent) {
    keys.push_back(ev);
    if (!keyTimer && !tripping) SendKey();
    return;
  }
  DeliverMouse(ev);
}

void Impl::DeliverMouse(GdkEvent* ev) {
  keySent = false;
  Send(ev);
  ++unsettled;
  if (!tripping) Trip();
}

void Impl::Trip() {
  tripping = true;
  auto* weak = new std::weak_ptr<Impl>(weak_from_this());
  webkit_web_view_evaluate_javascript(view, "0", -1, kWorld, nullptr, nullptr, OnTrip, weak);
}

void Impl::QueueKey(GdkEvent* ev) {
  keys.push_back(ev);
  if (!keyTimer && !tripping) SendKey();
}

void Impl::SendKey() {
  keyTimer = 0;
  if (keys.empty() || tripping) return;
  GdkEvent* ev = keys.front();
  const GdkEventType type = ev->type;
  if (type != GDK_KEY_PRESS && type != GDK_KEY_RELEASE) {
    // A click behind keys (the button that sends a form just typed into)
    // waits until the page has answered two round trips after the last
    // of them: the engine may still hold a key it has not passed on.
    if (keySent) {
      keySent = false;
      unsettled = 1;
      Trip();
      return;
    }
    keys.pop_front();
    DeliverMouse(ev);  // the keys after it wait for it
    return;
  }
  keys.pop_front();
  Send(ev);
  keySent = true;
  // The pause follows every key, also one that arrives after the queue ran
  // empty: keys the program takes in one burst still reach the engine apart.
  keyTimer = g_timeout_add(kKeyPause, OnKeyTimer, this);
}

void Impl::Send(GdkEvent* ev) {
  gtk_main_do_event(ev);
  gdk_event_free(ev);
  RunGlibOnce();
}

void EngineView::MouseMove(int x, int y, int modifiers) {
  GdkWindow* target = impl_->Target();
  if (!target) return;
  impl_->SendMouse(PointerEvent(GDK_MOTION_NOTIFY, &GdkEvent::motion, target, x, y, StateOf(modifiers) | impl_->buttonsDown));
}

void EngineView::MouseButton(int x, int y, int button, bool down, int modifiers) {
  GdkWindow* target = impl_->Target();
  if (!target || button < 1 || button > 3) return;
  GdkEvent* ev = PointerEvent(down ? GDK_BUTTON_PRESS : GDK_BUTTON_RELEASE, &GdkEvent::button, target, x, y,
                              StateOf(modifiers) | impl_->buttonsDown);
  ev->button.button = static_cast<guint>(button);
  const guint32 mask = GDK_BUTTON1_MASK << (button - 1);
  if (down)
    impl_->buttonsDown |= mask;
  else
    impl_->buttonsDown &= ~mask;
  impl_->SendMouse(ev);
}

void EngineView::Wheel(int x, int y, int notches, int modifiers) {
  GdkWindow* target = impl_->Target();
  if (!target) return;
  for (int i = 0; i < std::abs(notches); ++i) {
    GdkEvent* ev = PointerEvent(GDK_SCROLL, &GdkEvent::scroll, target, x, y, StateOf(modifiers));
    ev->scroll.direction = notches > 0 ? GDK_SCROLL_UP : GDK_SCROLL_DOWN;
    impl_->SendMouse(ev);
  }
}

void EngineView::Key(unsigned keysym, bool down, int modifiers) {
  GdkWindow* target = impl_->Target();
  if (!target) return;
  GdkEvent* ev = gdk_event_new(down ? GDK_KEY_PRESS : GDK_KEY_RELEASE);
  ev->key.window = GDK_WINDOW(g_object_ref(target));
  ev->key.send_event = TRUE;
  ev->key.time = EventTime();
  ev->key.keyval = keysym;
  ev->key.state = StateOf(modifiers);
  GdkKeymapKey* keys = nullptr;
  gint n = 0;
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()), keysym, &keys, &n) &&
      n > 0)
    ev->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
  g_free(keys);
  gdk_event_set_device(ev, Keyboard());
  impl_->QueueKey(ev);
}

void EngineView::Char(char32_t ch) {
  const guint keysym = gdk_unicode_to_keyval(static_cast<guint32>(ch));
  Key(keysym, true);
  Key(keysym, false);
}

void EngineView::SetFocus(bool focused) {
  GdkWindow* target = impl_->Target();
  if (!target) return;
  GdkEvent* ev = gdk_event_new(GDK_FOCUS_CHANGE);
  ev->focus_change.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(impl_->window)));
  ev->focus_change.send_event = TRUE;
  ev->focus_change.in = focused;
  gdk_event_set_device(ev, Keyboard());
  impl_->Send(ev);
}

}  // namespace webengine
