/*
 * Holds posted messages and raw input events in one queue in arrival order. Input becomes a window
 * message only when TakeQueued reaches it, through TranslateInput, so its target reflects window
 * state at that moment. TakeQueued serves PeekMessage and DrainQueue, TakeLeadingMouseInput pulls
 * mouse events from the front, and DropWindowMessages purges a window's posted messages.
 */
#include <deque>

#include "platform/win/WinInternal.h"

namespace win {

namespace detail {

namespace {

// isInput chooses whether msg or input is the meaningful member.
struct Item {
  bool isInput = false;
  MSG msg;
  InputEvent input;
};

std::deque<Item>& Q() {
  static std::deque<Item>& q = *new std::deque<Item>;  // outlives the destructors run at exit
  return q;
}

bool Passes(const MSG& m, HWND filter, UINT minMsg, UINT maxMsg) {
  if (filter && m.hwnd != filter && !IsChild(filter, m.hwnd)) return false;
  if (minMsg == 0 && maxMsg == 0) return true;
  return m.message >= minMsg && m.message <= maxMsg;
}

bool IsMouse(const InputEvent& e) {
  return e.kind == InputEvent::Kind::Move || e.kind == InputEvent::Kind::Button || e.kind == InputEvent::Kind::Wheel;
}

}  // namespace

void QueueInput(const InputEvent& e) {
  Item it;
  it.isInput = true;
  it.input = e;
  Q().push_back(it);
}

bool QueuePosted(const MSG& m) {
  Item it;
  it.msg = m;
  Q().push_back(it);
  return true;
}

bool QueueEmpty() { return Q().empty(); }

bool TakeQueued(MSG* out, HWND filter, UINT minMsg, UINT maxMsg, bool remove) {
  auto& q = Q();
  // Scans from the oldest item; items that do not pass the filter stay where they are.
  for (size_t i = 0; i < q.size();) {
    if (!q[i].isInput) {
      if (Passes(q[i].msg, filter, minMsg, maxMsg)) {
        if (out) *out = q[i].msg;
        if (remove) q.erase(q.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
      }
      ++i;
      continue;
    }
    const InputEvent e = q[i].input;
    // A trial translation without side effects, used only to test the filter and to peek.
    auto m = TranslateInput(e, false);
    // Input with no receiving window is left queued by a peek but dropped when removing.
    if (!m) {
      if (remove) {
        // Nobody receives it; its key and button changes still count.
        q.erase(q.begin() + static_cast<std::ptrdiff_t>(i));
        SyncKeyState(e);
        continue;
      }
      ++i;
      continue;
    }
    if (!Passes(*m, filter, minMsg, maxMsg)) {
      ++i;
      continue;
    }
    if (!remove) {
      if (out) *out = *m;
      return true;
    }
    q.erase(q.begin() + static_cast<std::ptrdiff_t>(i));
    // Translating for real runs side effects (WM_SETCURSOR, activation) that
    // may change the target, so the committed result is what counts.
    auto real = TranslateInput(e, true);
    // The item is already erased, so i now names the next item and the scan goes on from there.
    if (!real) continue;
    if (out) *out = *real;
    return true;
  }
  return false;
}

std::optional<InputEvent> TakeLeadingMouseInput() {
  auto& q = Q();
  // Stops at the front: anything other than mouse input there yields nothing, even if mouse input
  // follows.
  if (q.empty() || !q.front().isInput || !IsMouse(q.front().input)) return std::nullopt;
  InputEvent e = q.front().input;
  q.pop_front();
  return e;
}

void DropWindowMessages(HWND hwnd) {
  auto& q = Q();
  for (auto it = q.begin(); it != q.end();) {
    // Only posted messages are matched; raw input has no window until it is translated.
    if (!it->isInput && it->msg.hwnd == hwnd) it = q.erase(it);
    else ++it;
  }
}

void ResetQueue() { Q().clear(); }

}  // namespace detail

}  // namespace win
