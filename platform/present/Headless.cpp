/*
 * Lets code run without a display. Headless waits on descriptors or the clock, and hands out a
 * composed frame for a visible top-level window. The free helpers turn client coordinates into
 * screen points and inject mouse, key and character input through the win layer. PixelAt composes
 * the root window's whole frame and reads one pixel from it, offset by that window's screen
 * rectangle.
 */
#include "platform/present/Headless.h"

#include <poll.h>

#include <climits>

#include "platform/text/Ansi.h"
#include "platform/win/Clock.h"
#include "platform/win/Messages.h"
#include "platform/win/Paint.h"
#include "platform/win/Window.h"
#include "platform/win/WindowPos.h"

namespace present {

void Headless::waitInput(win::Duration timeout, std::span<pollfd> fds) {
  // Rounds the count up to whole thousands, so 1500 gives 2 and 1 gives 1; a short but nonzero
  // timeout never turns into a poll that returns at once.
  const auto ms = (timeout.count() + 999) / 1000;
  // poll takes an int, so the value is clamped to 0..INT_MAX.
  const int wait = ms > INT_MAX ? INT_MAX : static_cast<int>(ms < 0 ? 0 : ms);
  if (!fds.empty()) {
    // The caller reads the revents; a descriptor wait never also sleeps.
    poll(fds.data(), fds.size(), wait);
    return;
  }
  win::GetClock().sleepFor(timeout);
}

std::shared_ptr<gdi::Surface> Headless::shownPixels(HWND topLevel) {
  if (!win::IsWindowVisible(topLevel)) return nullptr;
  return win::ComposeFrame(topLevel);
}

POINT ToScreen(HWND hwnd, int x, int y) {
  POINT p{x, y};
  win::ClientToScreen(hwnd, &p);
  return p;
}

void MoveTo(HWND hwnd, int x, int y) { win::InjectMouseMove(ToScreen(hwnd, x, y)); }

void Press(HWND hwnd, int x, int y, win::MouseButton button) {
  win::InjectMouseButton(button, true, ToScreen(hwnd, x, y));
}

void Release(HWND hwnd, int x, int y, win::MouseButton button) {
  win::InjectMouseButton(button, false, ToScreen(hwnd, x, y));
}

void Click(HWND hwnd, int x, int y, win::MouseButton button) {
  MoveTo(hwnd, x, y);
  Press(hwnd, x, y, button);
  Release(hwnd, x, y, button);
}

// The first click moves the pointer, so the second press and release need no move of their own.
void DoubleClick(HWND hwnd, int x, int y) {
  Click(hwnd, x, y);
  Press(hwnd, x, y);
  Release(hwnd, x, y);
}

void Drag(HWND hwnd, POINT from, POINT to, int steps, win::MouseButton button) {
  if (steps < 1) steps = 1;
  MoveTo(hwnd, from.x, from.y);
  Press(hwnd, from.x, from.y, button);
  for (int i = 1; i <= steps; ++i) {
    // Integer steps from the start point; from (0,0) to (10,5) in 4 steps gives (2,1), (5,2),
    // (7,3), (10,5), so the last move lands exactly on `to`.
    MoveTo(hwnd, from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps);
  }
  Release(hwnd, to.x, to.y, button);
}

void PressKey(int vk) {
  win::InjectKey(vk, true);
  win::InjectKey(vk, false);
}

void TypeText(std::string_view utf8) {
  for (char32_t c : text::ToU32(utf8)) win::InjectChar(c);
}

COLORREF PixelAt(HWND hwnd, int x, int y) {
  const HWND top = win::GetAncestor(hwnd, win::GA_ROOT);
  if (!top) return 0xFFFFFFFFu;
  RECT client;
  win::GetClientRect(hwnd, &client);
  if (x < 0 || y < 0 || x >= client.right || y >= client.bottom) return 0xFFFFFFFFu;
  POINT p = ToScreen(hwnd, x, y);
  RECT tr;
  win::GetWindowRect(top, &tr);
  const auto frame = win::ComposeFrame(top);
  if (!frame) return 0xFFFFFFFFu;
  // The frame covers the whole top-level window, so the screen point is taken relative to that
  // window's rectangle.
  return frame->GetPixel(p.x - tr.left, p.y - tr.top);
}

}  // namespace present
