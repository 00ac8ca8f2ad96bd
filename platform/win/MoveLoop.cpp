#include "platform/win/Input.h"
#include "platform/win/MessageLoop.h"
#include "platform/win/Modal.h"
#include "platform/win/WinInternal.h"
#include "platform/win/WindowPos.h"

namespace win {

namespace detail {

namespace {

bool LeftDown() { return (GetKeyState(VK_LBUTTON) & 0x8000) != 0; }

void Follow(HWND hwnd, const RECT& startRect, POINT start, POINT now) {
  WndObject* w = Find(hwnd);
  if (!w) return;
  const RECT to = SaneRect(int64_t{startRect.left} + now.x - start.x, int64_t{startRect.top} + now.y - start.y, 0, 0);
  if (to.left != w->rect.left || to.top != w->rect.top)
    SetWindowPos(hwnd, 0, to.left, to.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

// The window follows the mouse, by the distance the pointer moved from
// `start`, until the left button comes up. Mouse input goes to the loop
// alone; everything else (posted messages, keys, paints, timers) runs as
// usual meanwhile.
void RunMoveLoop(HWND hwnd, POINT start) {
  auto keep = Ref(hwnd);
  if (!keep || hwnd == Desktop() || !LeftDown()) return;
  const RECT startRect = keep->rect;
  SendMessage(hwnd, WM_ENTERSIZEMOVE, 0, 0);
  SetCapture(hwnd);
  const bool scripted = ModalAnswersScripted();

  while (Find(hwnd) && !QuitRequested()) {
    if (auto e = TakeLeadingMouseInput()) {
      SyncKeyState(*e);
      if (e->kind == InputEvent::Kind::Move || e->kind == InputEvent::Kind::Button) Follow(hwnd, startRect, start, e->pt);
      if (e->kind == InputEvent::Kind::Button && e->button == MouseButton::Left && !e->down) break;
      continue;
    }
    if (!QueueEmpty()) {
      MSG m;
      if (TakeQueued(&m, 0, 0, 0, true) && m.message != WM_QUIT) DispatchMessage(&m);
      continue;
    }
    if (IdlePass()) continue;
    if (!LeftDown()) break;
    if (scripted) {
      ModalResponder* r = GetModalResponder();
      if (!r || !r->onMoveLoop(hwnd) || QueueEmpty()) break;
      continue;
    }
    if (WaitForWork() == Wake::Starved) break;
  }
  if (GetCapture() == hwnd) ReleaseCapture();
  if (Find(hwnd)) SendMessage(hwnd, WM_EXITSIZEMOVE, 0, 0);
}

}  // namespace detail

}  // namespace win
