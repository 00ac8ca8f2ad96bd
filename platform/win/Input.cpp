/*
 * Turns raw device input into window messages. The Inject* calls update the async key table and
 * the delivered pointer position at once, then queue an InputEvent. When the loop takes that
 * event, TranslateInput picks a target and builds the MSG: the capture or the window under the
 * point for the mouse, the focus or the active window for keys. With commit set, it also updates
 * the synchronous key table and position, records presses for double clicks, sends WM_SETCURSOR,
 * runs dismiss watches and activates on a press. Without commit, none of these change.
 */
#include <cstdlib>

#include "platform/win/Display.h"
#include "platform/win/Input.h"
#include "platform/win/System.h"
#include "platform/win/WinInternal.h"
#include "platform/win/WindowPos.h"

namespace win {

namespace detail {

namespace {

// The last client-area press that may start a double click; valid is false when there is none or
// when that press finished a pair.
struct Click {
  bool valid = false;
  MouseButton button = MouseButton::Left;
  HWND hwnd = 0;
  DWORD time = 0;
  POINT pt;
};

struct InputState {
  HWND capture = 0;
  POINT cursor;      // as delivered
  POINT syncCursor;  // as of the input taken from the queue
  uint8_t sync[256] = {};   // bit 7 down, bit 0 toggle
  // Same layout as sync, but updated when input is injected, not when it is taken from the queue.
  uint8_t async[256] = {};
  Click last;
  UINT doubleClickTime = 500;
};

InputState& S() {
  static InputState& s = *new InputState;  // outlives the destructors run at exit
  return s;
}

int ButtonVk(MouseButton b) {
  switch (b) {
    case MouseButton::Left: return VK_LBUTTON;
    case MouseButton::Right: return VK_RBUTTON;
    default: return VK_MBUTTON;
  }
}

// The toggle bit flips only on an up-to-down transition, so a repeated down does not toggle. For
// example, 0x00 goes to 0x81 on down, stays 0x81 on a second down, becomes 0x01 on up and 0x80 on
// the next down.
void SetKey(uint8_t* table, int vk, bool down) {
  if (vk < 0 || vk > 255) return;
  if (down && !(table[vk] & 0x80)) table[vk] ^= 1;
  table[vk] = static_cast<uint8_t>((table[vk] & 1) | (down ? 0x80 : 0));
}

// The generic shift keys follow their left and right forms.
int GenericKey(int vk) {
  switch (vk) {
    case VK_LSHIFT: case VK_RSHIFT: return VK_SHIFT;
    case VK_LCONTROL: case VK_RCONTROL: return VK_CONTROL;
    case VK_LMENU: case VK_RMENU: return VK_MENU;
    default: return 0;
  }
}

void ApplyKey(uint8_t* table, int vk, bool down) {
  SetKey(table, vk, down);
  // A left or right modifier also sets its generic key, so MK_SHIFT and GetKeyState(VK_SHIFT) see
  // either side.
  if (int g = GenericKey(vk)) SetKey(table, g, down);
}

// Reads the async table, so an event carries the button and shift state as it was when injected.
WPARAM CurrentMk() {
  const auto& a = S().async;
  WPARAM mk = 0;
  if (a[VK_LBUTTON] & 0x80) mk |= MK_LBUTTON;
  if (a[VK_RBUTTON] & 0x80) mk |= MK_RBUTTON;
  if (a[VK_MBUTTON] & 0x80) mk |= MK_MBUTTON;
  if (a[VK_SHIFT] & 0x80) mk |= MK_SHIFT;
  if (a[VK_CONTROL] & 0x80) mk |= MK_CONTROL;
  return mk;
}

InputEvent NewEvent(InputEvent::Kind kind) {
  InputEvent e;
  e.kind = kind;
  e.time = GetTickCount();
  // Callers store the new delivered position before calling this, so the event carries it.
  e.pt = S().cursor;
  return e;
}

UINT ButtonMessage(MouseButton b, bool down, bool dbl) {
  const UINT base = b == MouseButton::Left ? WM_LBUTTONDOWN : b == MouseButton::Right ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
  // Relies on the message order of up = down + 1 and double click = down + 2, as with
  // WM_LBUTTONDOWN, WM_LBUTTONUP and WM_LBUTTONDBLCLK.
  return dbl ? base + 2 : down ? base : base + 1;
}

bool IsDoubleClick(const InputEvent& e, HWND target) {
  const Click& c = S().last;
  if (!c.valid || c.button != e.button || c.hwnd != target) return false;
  if (e.time - c.time > S().doubleClickTime) return false;
  // Half the box in each direction: with SM_CXDOUBLECLK of 4, a press 2 pixels away still pairs
  // but one 3 pixels away does not.
  return std::abs(e.pt.x - c.pt.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
         std::abs(e.pt.y - c.pt.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
}

// A press activates its top-level window and gives it the keyboard focus
// when no window of it holds the focus (it passes the focus on to the
// control that had it last); windows that never activate are left alone.
void ActivateOnPress(HWND top) {
  WndObject* w = Find(top);
  if (!w || (w->exStyle & WS_EX_NOACTIVATE)) return;
  if (top != GetActiveWindow()) SetActiveWindow(top);
  // A WM_ACTIVATE handler may destroy the window or activate another, so this is checked again
  // before the focus is touched.
  if (!Find(top) || GetActiveWindow() != top) return;
  const HWND focus = GetFocus();
  if (!focus || !InSubtree(top, focus)) SetFocus(top);
}

struct DismissWatch {
  int id;
  HWND hwnd;
  std::function<void()> dismiss;
  bool byClick = true;  // also a press outside the window tree
};

std::vector<DismissWatch>& Watches() {
  static std::vector<DismissWatch>& w = *new std::vector<DismissWatch>;  // outlives the destructors run at exit
  return w;
}

// Runs (and forgets) the watches that `target` is outside of; all of them
// for target 0. True when one ran.
bool Dismiss(HWND target) {
  // Escape-only watches survive any press. Watches whose window is gone are dropped without
  // running their callbacks.
  std::vector<DismissWatch> due;
  auto& all = Watches();
  for (auto it = all.begin(); it != all.end();) {
    if (target && Find(it->hwnd) && !it->byClick) {
      ++it;
    } else if (!Find(it->hwnd) || !target || !InSubtree(it->hwnd, target)) {
      if (Find(it->hwnd)) due.push_back(std::move(*it));
      it = all.erase(it);
    } else {
      ++it;
    }
  }
  // Callbacks run only after the list has been edited, so a callback that adds or cancels watches
  // does not disturb the loop.
  for (auto& d : due) d.dismiss();
  return !due.empty();
}

std::optional<MSG> TranslateMouse(const InputEvent& e, bool commit) {
  InputState& s = S();
  if (s.capture && !Find(s.capture)) s.capture = 0;
  HWND target = s.capture;
  int hit = HTCLIENT;
  if (!target) {
    target = WindowFromPoint(e.pt);
    // The message is dropped, but with commit the sync table still follows the event, so
    // GetKeyState stays in step with the device.
    if (!target || !EnabledChain(target)) {
      if (commit) SyncKeyState(e);
      return std::nullopt;
    }
    // Hit testing happens only without a capture; captured input always counts as client area.
    hit = NonClientHitTest(*Find(target), e.pt);
  }
  WndObject* w = Find(target);
  const bool client = hit == HTCLIENT;

  MSG m;
  m.hwnd = target;
  m.time = e.time;
  m.pt = e.pt;
  bool dbl = false;
  switch (e.kind) {
    case InputEvent::Kind::Move:
      m.message = client ? WM_MOUSEMOVE : WM_NCMOUSEMOVE;
      break;
    case InputEvent::Kind::Button:
      if (!client) {
        // Non-client presses of the right and middle buttons make no message.
        if (e.button != MouseButton::Left) {
          if (commit) SyncKeyState(e);
          return std::nullopt;
        }
        m.message = e.down ? WM_NCLBUTTONDOWN : WM_NCLBUTTONUP;
        break;
      }
      if (e.down) dbl = IsDoubleClick(e, target);
      // Without CS_DBLCLKS the press goes out as a plain down, yet dbl still clears the click
      // record below, so the next press does not pair with it.
      m.message = ButtonMessage(e.button, e.down, dbl && w->cls && (w->cls->wc.style & CS_DBLCLKS));
      break;
    case InputEvent::Kind::Wheel:
      m.message = WM_MOUSEWHEEL;
      break;
    default:
      return std::nullopt;
  }
  // Non-client messages carry the hit code and the screen point, and the wheel message carries MK
  // flags and delta with the screen point. Others carry a client point: a client origin of
  // (100,50) and a press at (130,70) give x 30, y 20.
  if (!client) {
    m.wParam = static_cast<WPARAM>(hit);
    m.lParam = MAKELPARAM(e.pt.x, e.pt.y);
  } else if (e.kind == InputEvent::Kind::Wheel) {
    m.wParam = static_cast<WPARAM>(MAKELPARAM(static_cast<int>(e.mk), e.wheel));
    m.lParam = MAKELPARAM(e.pt.x, e.pt.y);
  } else {
    const POINT o = ClientScreenOrigin(*w);
    m.wParam = e.mk;
    m.lParam = MAKELPARAM(e.pt.x - o.x, e.pt.y - o.y);
  }

  // A call without commit stops here, before any state changes.
  if (!commit) return m;

  SyncKeyState(e);
  if (e.kind == InputEvent::Kind::Button && e.down && client) {
    // After a double click, the next press starts a new pair.
    if (dbl) s.last.valid = false;
    else s.last = Click{true, e.button, target, e.time, e.pt};
  }
  // While a capture holds, no WM_SETCURSOR is sent; lParam holds the hit code in the low word and
  // the message in the high word.
  if (!s.capture) SendMessage(target, WM_SETCURSOR, target, MAKELPARAM(hit, static_cast<int>(m.message)));
  if (e.kind == InputEvent::Kind::Button && e.down) {
    // Watches run before activation, and a callback may destroy the target, hence the check that
    // follows.
    if (!Watches().empty()) Dismiss(target);
    if (!Find(target)) return std::nullopt;
    ActivateOnPress(TopLevelOf(target));
  }
  // Activation handlers may also destroy the target.
  if (!Find(target)) return std::nullopt;
  return m;
}

std::optional<MSG> TranslateKey(const InputEvent& e, bool commit) {
  // Escape is swallowed only when some watch actually ran; otherwise it goes on to the focus
  // window like any other key.
  if (commit && e.kind == InputEvent::Kind::Key && e.down && e.vk == VK_ESCAPE && !Watches().empty() && Dismiss(0)) {
    SyncKeyState(e);
    return std::nullopt;
  }
  HWND target = GetFocus();
  if (!target) target = GetActiveWindow();
  if (!target || !EnabledChain(target)) {
    if (commit) SyncKeyState(e);
    return std::nullopt;
  }
  MSG m;
  m.hwnd = target;
  m.time = e.time;
  // Key events use the position as of the input taken so far, not the delivered one in e.pt.
  m.pt = S().syncCursor;
  if (e.kind == InputEvent::Kind::Char) {
    m.message = WM_CHAR;
    m.wParam = static_cast<WPARAM>(e.ch);
    m.lParam = 1;
  } else {
    const bool wasDown = e.vk >= 0 && e.vk < 256 && (S().sync[e.vk] & 0x80);
    m.message = e.down ? WM_KEYDOWN : WM_KEYUP;
    m.wParam = static_cast<WPARAM>(e.vk);
    // For this lParam, the repeat count is 1, bit 30 is the previous state (set on repeats and on
    // every up), and bit 31 marks an up. A first press gives 0x00000001, a repeat 0x40000001 and
    // the release 0xC0000001.
    m.lParam = static_cast<LPARAM>(1u | ((wasDown || !e.down) ? 1u << 30 : 0u) | (e.down ? 0u : 1u << 31));
  }
  // Synced after the lParam is built, so wasDown reflects the state before this key.
  if (commit) SyncKeyState(e);
  return m;
}

}  // namespace

std::optional<MSG> TranslateInput(const InputEvent& e, bool commit) {
  if (e.kind == InputEvent::Kind::Key || e.kind == InputEvent::Kind::Char) return TranslateKey(e, commit);
  return TranslateMouse(e, commit);
}

void SyncKeyState(const InputEvent& e) {
  if (e.kind == InputEvent::Kind::Move || e.kind == InputEvent::Kind::Button || e.kind == InputEvent::Kind::Wheel)
    S().syncCursor = e.pt;
  // Char events change no key state or position.
  if (e.kind == InputEvent::Kind::Button) ApplyKey(S().sync, ButtonVk(e.button), e.down);
  if (e.kind == InputEvent::Kind::Key) ApplyKey(S().sync, e.vk, e.down);
}

void WindowGoing(HWND hwnd, bool deactivate) {
  InputState& s = S();
  // Clears the capture, the click record and the focus when any of them lies inside hwnd's
  // subtree. The active window is given up only when deactivate is set.
  if (s.capture && InSubtree(hwnd, s.capture)) ReleaseCapture();
  if (s.last.valid && InSubtree(hwnd, s.last.hwnd)) s.last.valid = false;
  FocusLost(hwnd);
  const HWND active = GetActiveWindow();
  if (deactivate && active && InSubtree(hwnd, active)) ActiveLost(active);
}

void ResetInput() {
  // The double-click time returns to 500 ms. WatchForDismiss's id counter is not reset.
  S() = InputState{};
  Watches().clear();
}


}  // namespace detail

using namespace detail;

HWND SetCapture(HWND hwnd) {
  InputState& s = S();
  const HWND old = s.capture;
  // A window that does not exist, or the current owner, changes nothing and returns the current
  // owner.
  if (!Find(hwnd) || hwnd == old) return old;
  s.capture = hwnd;
  // The state changes before the message, so a handler calling GetCapture sees the new owner.
  if (old && Find(old)) SendMessage(old, WM_CAPTURECHANGED, 0, static_cast<LPARAM>(hwnd));
  return old;
}

BOOL ReleaseCapture() {
  InputState& s = S();
  const HWND old = s.capture;
  s.capture = 0;
  if (old && Find(old)) SendMessage(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() {
  InputState& s = S();
  if (s.capture && !Find(s.capture)) s.capture = 0;
  return s.capture;
}

BOOL GetCursorPos(POINT* out) {
  if (!out) return FALSE;
  *out = S().syncCursor;
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  if (Display* d = GetDisplay()) d->warpPointer(POINT{x, y});
  // GetCursorPos changes only once this queued move is taken from the queue.
  InjectMouseMove(POINT{x, y});
  return TRUE;
}

int16_t GetKeyState(int vk) {
  if (vk < 0 || vk > 255) return 0;
  const uint8_t v = S().sync[vk];
  // For example, a table value of 0x81 gives 0x8001, which is negative as an int16_t.
  return static_cast<int16_t>(((v & 0x80) ? 0x8000 : 0) | (v & 1));
}

int16_t GetAsyncKeyState(int vk) {
  if (vk < 0 || vk > 255) return 0;
  const uint8_t v = S().async[vk];
  return static_cast<int16_t>(((v & 0x80) ? 0x8000 : 0) | (v & 1));
}

UINT GetDoubleClickTime() { return S().doubleClickTime; }

BOOL SetDoubleClickTime(UINT ms) {
  S().doubleClickTime = ms ? ms : 500;
  return TRUE;
}

void InjectMouseMove(POINT screen) {
  S().cursor = screen;
  InputEvent e = NewEvent(InputEvent::Kind::Move);
  e.mk = CurrentMk();
  QueueInput(e);
}

void InjectMouseButton(MouseButton button, bool down, POINT screen) {
  S().cursor = screen;
  ApplyKey(S().async, ButtonVk(button), down);
  InputEvent e = NewEvent(InputEvent::Kind::Button);
  e.button = button;
  e.down = down;
  e.mk = CurrentMk();
  QueueInput(e);
}

void InjectMouseWheel(int delta, POINT screen) {
  S().cursor = screen;
  InputEvent e = NewEvent(InputEvent::Kind::Wheel);
  e.wheel = delta;
  e.mk = CurrentMk();
  QueueInput(e);
}

void InjectKey(int vk, bool down) {
  // VK 0 is rejected here, unlike SetKey's range check.
  if (vk <= 0 || vk > 255) return;
  ApplyKey(S().async, vk, down);
  InputEvent e = NewEvent(InputEvent::Kind::Key);
  e.vk = vk;
  e.down = down;
  e.mk = CurrentMk();
  QueueInput(e);
}

int WatchForDismiss(HWND hwnd, std::function<void()> dismiss) {
  // Ids start at 1, so 0 can signal failure.
  static int next = 0;
  if (!Find(hwnd) || !dismiss) return 0;
  Watches().push_back(DismissWatch{++next, hwnd, std::move(dismiss)});
  return next;
}

int WatchForEscape(HWND hwnd, std::function<void()> stop) {
  const int id = WatchForDismiss(hwnd, std::move(stop));
  // Marks the watch just pushed as Escape-only.
  if (id) Watches().back().byClick = false;
  return id;
}

void CancelDismissWatch(int id) {
  // An unknown id removes nothing.
  std::erase_if(Watches(), [id](const DismissWatch& w) { return w.id == id; });
}

void InjectChar(char32_t ch) {
  // 0 and values beyond the Unicode range are dropped.
  if (ch == 0 || ch > 0x10FFFF) return;
  InputEvent e = NewEvent(InputEvent::Kind::Char);
  e.ch = ch;
  QueueInput(e);
}

}  // namespace win
