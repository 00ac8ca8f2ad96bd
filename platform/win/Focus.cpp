/*
 * Holds the keyboard focus window and the active top-level window in one lazily created state, and
 * sends WM_SETFOCUS, WM_KILLFOCUS and WM_ACTIVATE as they change. Each getter and setter first
 * drops a stored handle whose window no longer exists. Message handlers may call back in, so each
 * step checks the state again before sending its next message. FocusLost and ActiveLost handle
 * windows going away: the first clears the focus inside a subtree, the second deactivates a
 * top-level window and activates another.
 */
#include "platform/win/Input.h"
#include "platform/win/Paint.h"
#include "platform/win/WinInternal.h"
#include "platform/win/WindowPos.h"

namespace win {

namespace detail {

namespace {

struct FocusState {
  HWND focus = 0;
  HWND active = 0;
};

FocusState& F() {
  static FocusState& f = *new FocusState;  // outlives the destructors run at exit
  return f;
}

// Only the window's own WS_VISIBLE and WS_DISABLED bits are checked, not its ancestors'.
bool CanActivate(HWND h, HWND leaving) {
  WndObject* w = Find(h);
  return w && h != leaving && !w->destroying && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED);
}

}  // namespace

void FocusLost(HWND subtreeRoot) {
  FocusState& f = F();
  if (!f.focus || !InSubtree(subtreeRoot, f.focus)) return;
  const HWND old = f.focus;
  // Cleared before the message, so a WM_KILLFOCUS handler sees no focus.
  f.focus = 0;
  SendMessage(old, WM_KILLFOCUS, 0, 0);
}

void ActiveLost(HWND topLevel) {
  FocusState& f = F();
  if (f.active != topLevel) return;
  // Cleared first, so the SetActiveWindow below sends no second WA_INACTIVE to the window being
  // left.
  f.active = 0;
  if (Find(topLevel)) {
    SendMessage(topLevel, WM_ACTIVATE, WA_INACTIVE, 0);
    InvalidateFrame(topLevel);
  }
  // The owner comes back first (a dialog closing), else the next window down.
  HWND next = 0;
  if (WndObject* w = Find(topLevel); w && CanActivate(w->owner, topLevel)) next = w->owner;
  // Otherwise the first window in GetChildWindows(0) order that can be activated.
  if (!next)
    for (HWND h : GetChildWindows(0))
      if (CanActivate(h, topLevel)) {
        next = h;
        break;
      }
  // If a WM_ACTIVATE handler already activated some window, that choice stands.
  if (next && !f.active) SetActiveWindow(next);
}

void ResetFocus() { F() = FocusState{}; }

}  // namespace detail

using namespace detail;

HWND SetFocus(HWND hwnd) {
  FocusState& f = F();
  if (f.focus && !Find(f.focus)) f.focus = 0;
  const HWND old = f.focus;
  if (hwnd == 0) {
    f.focus = 0;
    if (old) SendMessage(old, WM_KILLFOCUS, 0, 0);
    return old;
  }
  // A failure returns 0, not the old focus, and leaves the focus as it was.
  if (!Find(hwnd) || hwnd == Desktop() || !VisibleChain(hwnd) || !EnabledChain(hwnd)) return 0;
  if (hwnd == old) return old;
  const HWND top = TopLevelOf(hwnd);
  if (top && top != f.active) SetActiveWindow(top);
  const HWND before = f.focus;  // activation may have moved it
  f.focus = hwnd;
  // The new focus gets WM_SETFOCUS only if no WM_KILLFOCUS handler has moved the focus elsewhere.
  if (before && before != hwnd && Find(before)) SendMessage(before, WM_KILLFOCUS, hwnd, 0);
  if (f.focus == hwnd && Find(hwnd)) SendMessage(hwnd, WM_SETFOCUS, before, 0);
  return old;
}

HWND GetFocus() {
  FocusState& f = F();
  if (f.focus && !Find(f.focus)) f.focus = 0;
  return f.focus;
}

HWND SetActiveWindow(HWND hwnd) {
  FocusState& f = F();
  if (f.active && !Find(f.active)) f.active = 0;
  const HWND top = TopLevelOf(hwnd);
  const HWND old = f.active;
  // A null window, or one whose top level is already active, sends no messages.
  if (!top || top == old) return old;
  f.active = top;
  // The window is raised before any WM_ACTIVATE is sent.
  Restack(top, HWND_TOP);
  if (old) {
    SendMessage(old, WM_ACTIVATE, WA_INACTIVE, static_cast<LPARAM>(top));
    InvalidateFrame(old);
  }
  // Skipped when the old window's WA_INACTIVE handler activated another window or destroyed this
  // one.
  if (f.active == top && Find(top)) {
    InvalidateFrame(top);
    SendMessage(top, WM_ACTIVATE, WA_ACTIVE, static_cast<LPARAM>(old));
  }
  return old;
}

HWND GetActiveWindow() {
  FocusState& f = F();
  if (f.active && !Find(f.active)) f.active = 0;
  return f.active;
}

BOOL SetForegroundWindow(HWND hwnd) {
  const HWND top = TopLevelOf(hwnd);
  // Succeeds for any existing top-level window, even a hidden or disabled one.
  if (!top) return FALSE;
  SetActiveWindow(top);
  return TRUE;
}

HWND GetForegroundWindow() { return GetActiveWindow(); }

}  // namespace win
