/*
 * Computes window geometry from each WndObject's rect and from frame insets derived from its style
 * bits. Screen positions are found by walking up the parents: WindowScreenOrigin and
 * ClientScreenOrigin call each other until they reach a top-level window or the desktop.
 * SetWindowPos restacks the sibling list, clamps the new rectangle with SaneRect and hands it to
 * ApplyRect, which stores it and sends WM_MOVE and WM_SIZE. Hit testing walks each children list
 * from index 0, the top of the z-order.
 */
#include <algorithm>

#include "platform/gdi/Gdi.h"
#include "platform/win/Input.h"
#include "platform/win/Paint.h"
#include "platform/win/System.h"
#include "platform/win/WinInternal.h"
#include "platform/win/WindowPos.h"

namespace win {

namespace detail {

// Works in 64 bits and clamps the origin to ±2^20 and the size to 0..2^20, so the right and bottom
// sums fit a LONG; for example, width -5 becomes 0 and x 3,000,000 becomes 1,048,576.
RECT SaneRect(int64_t x, int64_t y, int64_t width, int64_t height) {
  constexpr int64_t kLimit = 1 << 20;
  const auto clamp = [](int64_t v, int64_t lo, int64_t hi) { return static_cast<LONG>(std::clamp(v, lo, hi)); };
  const LONG l = clamp(x, -kLimit, kLimit), t = clamp(y, -kLimit, kLimit);
  return RECT{l, t, l + clamp(width, 0, kLimit), t + clamp(height, 0, kLimit)};
}

// Only the heaviest frame style counts, and the client edge is added on top of it. The caption
// needs every bit of WS_CAPTION and adds its height to the top inset only; for example, frame 4
// plus edge 2 with caption 18 gives 6, 24, 6, 6.
RECT FrameInsets(DWORD style, DWORD exStyle) {
  int b = 0;
  if (style & WS_THICKFRAME) b = GetSystemMetrics(SM_CXFRAME);
  else if (style & WS_DLGFRAME) b = GetSystemMetrics(SM_CXDLGFRAME);
  else if (style & WS_BORDER) b = GetSystemMetrics(SM_CXBORDER);
  if (exStyle & WS_EX_CLIENTEDGE) b += GetSystemMetrics(SM_CXEDGE);
  const int caption = (style & WS_CAPTION) == WS_CAPTION ? GetSystemMetrics(SM_CYCAPTION) : 0;
  return RECT{b, b + caption, b, b};
}

RECT ClientRectInWindow(const WndObject& w) {
  const RECT in = FrameInsets(w.style, w.exStyle);
  const LONG width = w.rect.right - w.rect.left;
  const LONG height = w.rect.bottom - w.rect.top;
  // The max keeps the client area from inverting when the window is smaller than its frame; for
  // example, width 5 with side insets of 4 gives left 4, right 4, width 0.
  RECT r{in.left, in.top, std::max(in.left, width - in.right), std::max(in.top, height - in.bottom)};
  return r;
}

// Recurses through the parent's client origin, so a child's screen position is the sum of every
// ancestor's offsets; a parent that is not found counts as 0,0.
POINT WindowScreenOrigin(const WndObject& w) {
  if (w.hwnd == Desktop() || IsTopLevel(w)) return POINT{w.rect.left, w.rect.top};
  WndObject* p = Find(w.parent);
  POINT o = p ? ClientScreenOrigin(*p) : POINT{};
  return POINT{o.x + w.rect.left, o.y + w.rect.top};
}

POINT ClientScreenOrigin(const WndObject& w) {
  // The desktop has no frame and its client area is the screen.
  if (w.hwnd == Desktop()) return POINT{};
  const POINT o = WindowScreenOrigin(w);
  const RECT c = ClientRectInWindow(w);
  return POINT{o.x + c.left, o.y + c.top};
}

void Restack(HWND hwnd, HWND insertAfter) {
  WndObject* w = Find(hwnd);
  if (!w) return;
  WndObject* p = Find(w->parent);
  if (!p) return;
  auto& sib = p->children;
  // The window leaves the list first, so the position search below never finds the window itself.
  sib.erase(std::remove(sib.begin(), sib.end(), hwnd), sib.end());
  const bool topLevel = IsTopLevel(*w);
  // WS_EX_TOPMOST is set or cleared only for top-level windows; for children, these two values
  // just mean the top of the siblings.
  if (topLevel && insertAfter == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
  if (topLevel && insertAfter == HWND_NOTOPMOST) w->exStyle &= ~WS_EX_TOPMOST;
  const bool topmost = topLevel && (w->exStyle & WS_EX_TOPMOST);
  // Top-most top-level windows form a band above the others.
  auto bandStart = sib.begin();
  auto bandEnd = sib.end();
  if (topLevel) {
    // The band boundary is the first sibling without WS_EX_TOPMOST, or the first handle that is no
    // longer found.
    auto firstNormal = std::find_if(sib.begin(), sib.end(), [](HWND h) {
      WndObject* s = Find(h);
      return !(s && (s->exStyle & WS_EX_TOPMOST));
    });
    if (topmost) bandEnd = firstNormal;
    else bandStart = firstNormal;
  }
  auto pos = bandStart;
  if (insertAfter == HWND_BOTTOM) {
    pos = bandEnd;
  } else if (insertAfter != HWND_TOP && insertAfter != HWND_TOPMOST && insertAfter != HWND_NOTOPMOST) {
    auto it = std::find(bandStart, bandEnd, insertAfter);
    if (it != bandEnd) pos = it + 1;
  }
  sib.insert(pos, hwnd);
  NotifyDisplay(hwnd);
}

void ApplyRect(HWND hwnd, const RECT& r, bool repaint) {
  WndObject* w = Find(hwnd);
  if (!w) return;
  const RECT old = w->rect;
  // An unchanged rectangle returns before any repaint or message.
  if (old == r) return;
  w->rect = r;
  const RECT client = ClientRectInWindow(*w);
  const bool moved = old.left != r.left || old.top != r.top;
  const bool sized = old.width() != r.width() || old.height() != r.height();
  if (sized) {
    ResizeSurface(*w);
    if (repaint) InvalidateWhole(hwnd, true, true);
  }
  NotifyDisplay(hwnd);
  // Client is computed after the new rect is stored; for example, left 10, top 20 with side inset
  // 4 and caption 18 sends 14, 42.
  if (moved) SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(r.left + client.left, r.top + client.top));
  if (sized) SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.width(), client.height()));
}

// Invalidates the whole window unconditionally and sends WM_SIZE only when the current client size
// differs from the oldClient passed in.
void FrameChanged(HWND hwnd, SIZE oldClient) {
  WndObject* w = Find(hwnd);
  if (!w) return;
  const RECT c = ClientRectInWindow(*w);
  InvalidateWhole(hwnd, true, true);
  NotifyDisplay(hwnd);
  if (c.width() != oldClient.cx || c.height() != oldClient.cy)
    SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.width(), c.height()));
}

}  // namespace detail

using namespace detail;

BOOL GetClientRect(HWND hwnd, RECT* out) {
  WndObject* w = Find(hwnd);
  if (!w || !out) return FALSE;
  if (hwnd == Desktop()) {
    *out = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return TRUE;
  }
  const RECT c = ClientRectInWindow(*w);
  *out = RECT{0, 0, c.width(), c.height()};
  return TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT* out) {
  WndObject* w = Find(hwnd);
  if (!w || !out) return FALSE;
  if (hwnd == Desktop()) return GetClientRect(hwnd, out);
  const POINT o = WindowScreenOrigin(*w);
  *out = RECT{o.x, o.y, o.x + w->rect.width(), o.y + w->rect.height()};
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* p) {
  WndObject* w = Find(hwnd);
  if (!w || !p) return FALSE;
  const POINT o = ClientScreenOrigin(*w);
  p->x += o.x;
  p->y += o.y;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* p) {
  WndObject* w = Find(hwnd);
  if (!w || !p) return FALSE;
  const POINT o = ClientScreenOrigin(*w);
  p->x -= o.x;
  p->y -= o.y;
  return TRUE;
}

// Each end becomes its client screen origin, with 0 or the desktop counting as 0,0, and the points
// shift by the difference. For example, from origin 100,50 to 30,10 adds 70,40. The return packs
// dx in the low word and dy in the high word.
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
  POINT a{}, b{};
  if (from && from != Desktop()) {
    if (!Find(from)) return 0;
    ClientToScreen(from, &a);
  }
  if (to && to != Desktop()) {
    if (!Find(to)) return 0;
    ClientToScreen(to, &b);
  }
  const LONG dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  return static_cast<int>(MAKELPARAM(dx, dy));
}

// Grows the client rectangle by FrameInsets, plus SM_CYMENU above when hasMenu is set; for
// example, 0,0,100,50 with side inset 4 and caption 18 becomes -4,-22,104,54.
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL hasMenu, DWORD exStyle) {
  if (!rect) return FALSE;
  const RECT in = FrameInsets(style, exStyle);
  rect->left -= in.left;
  rect->top -= in.top + (hasMenu ? GetSystemMetrics(SM_CYMENU) : 0);
  rect->right += in.right;
  rect->bottom += in.bottom;
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  // Keeps the z-order and the activation; repaint FALSE adds SWP_NOREDRAW.
  return SetWindowPos(hwnd, 0, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  auto keep = Ref(hwnd);
  if (!keep || hwnd == Desktop()) return FALSE;
  // Activation follows only a z-order change, and only for a visible top-level window without
  // WS_EX_NOACTIVATE.
  if (!(flags & SWP_NOZORDER)) {
    Restack(hwnd, insertAfter);
    if (!(flags & SWP_NOACTIVATE) && !(keep->exStyle & WS_EX_NOACTIVATE) && IsTopLevel(*keep) &&
        (keep->style & WS_VISIBLE))
      SetActiveWindow(hwnd);
  }
  // Activation and ApplyRect can run other code, so the window's existence is checked again before
  // using it further.
  if (!Find(hwnd)) return FALSE;
  const RECT& old = keep->rect;
  // SWP_NOMOVE and SWP_NOSIZE take the old values; every result still goes through SaneRect.
  const RECT r = SaneRect((flags & SWP_NOMOVE) ? old.left : x, (flags & SWP_NOMOVE) ? old.top : y,
                          (flags & SWP_NOSIZE) ? old.width() : cx, (flags & SWP_NOSIZE) ? old.height() : cy);
  ApplyRect(hwnd, r, !(flags & SWP_NOREDRAW));
  if (!Find(hwnd)) return FALSE;
  if (flags & SWP_FRAMECHANGED) {
    RECT c;
    // The client size is read after ApplyRect with the current style, so FrameChanged sends
    // WM_SIZE only if its own measure differs.
    GetClientRect(hwnd, &c);
    FrameChanged(hwnd, SIZE{c.right, c.bottom});
  }
  // Showing comes after the geometry, and SWP_NOACTIVATE maps to SW_SHOWNA.
  if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
  return TRUE;
}

BOOL BringWindowToTop(HWND hwnd) {
  WndObject* w = Find(hwnd);
  if (!w || hwnd == Desktop()) return FALSE;
  // The window and each ancestor go to the top of their siblings.
  for (HWND h = hwnd; h && h != Desktop();) {
    WndObject* cur = Find(h);
    if (!cur) break;
    Restack(h, HWND_TOP);
    h = cur->parent;
  }
  return TRUE;
}

namespace {

bool RectHolds(const RECT& r, POINT p) { return gdi::PtInRect(&r, p); }

// Without a shape the whole rectangle counts; otherwise the point, in window coordinates, must
// fall in one of the shape's rectangles.
bool InShape(const WndObject& w, POINT inWindow) {
  if (!w.shape) return true;
  for (const RECT& r : *w.shape)
    if (RectHolds(r, inWindow)) return true;
  return false;
}

HWND DeepestChild(HWND hwnd, POINT screen) {
  WndObject* w = Find(hwnd);
  if (!w) return hwnd;
  const POINT co = ClientScreenOrigin(*w);
  const RECT cw = ClientRectInWindow(*w);
  const RECT clientScreen{co.x, co.y, co.x + cw.width(), co.y + cw.height()};
  // A point on the frame rather than in the client area stops at this window.
  if (!RectHolds(clientScreen, screen)) return hwnd;
  // The first visible child holding the point wins. A disabled one ends the search at its parent,
  // and a WS_EX_TRANSPARENT one is skipped, so siblings beneath it can take the point.
  for (HWND c : w->children) {
    WndObject* cwnd = Find(c);
    if (!cwnd || !(cwnd->style & WS_VISIBLE)) continue;
    const POINT o = WindowScreenOrigin(*cwnd);
    const RECT r{o.x, o.y, o.x + cwnd->rect.width(), o.y + cwnd->rect.height()};
    if (!RectHolds(r, screen) || !InShape(*cwnd, POINT{screen.x - o.x, screen.y - o.y})) continue;
    if (cwnd->style & WS_DISABLED) return hwnd;
    if (cwnd->exStyle & WS_EX_TRANSPARENT) continue;
    return DeepestChild(c, screen);
  }
  return hwnd;
}

}  // namespace

HWND WindowFromPoint(POINT screen) {
  WndObject* d = Find(Desktop());
  // Top-level rects are already in screen coordinates, and the first visible one holding the point
  // is the front-most.
  for (HWND top : d->children) {
    WndObject* t = Find(top);
    if (!t || !(t->style & WS_VISIBLE) || !RectHolds(t->rect, screen)) continue;
    return DeepestChild(top, screen);
  }
  return 0;
}

int SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw) {
  WndObject* w = Find(hwnd);
  if (!w) return 0;
  if (region) {
    // Only the region's rectangles are kept; InShape tests against them.
    w->shape = gdi::GetRgnRects(region);
    gdi::DeleteObject(region);
  } else {
    w->shape.reset();
  }
  NotifyDisplay(hwnd);
  // redraw invalidates the whole window with erasing.
  if (redraw) InvalidateRect(hwnd, nullptr, TRUE);
  return 1;
}

HWND ChildWindowFromPoint(HWND parent, POINT client) {
  WndObject* p = Find(parent);
  if (!p) return 0;
  RECT c;
  GetClientRect(parent, &c);
  if (!RectHolds(c, client)) return 0;
  for (HWND h : p->children) {
    WndObject* w = Find(h);
    // Child rects are in the parent's client coordinates, the same space as the point, so they are
    // compared directly with no visibility check.
    if (w && RectHolds(w->rect, client)) return h;
  }
  return parent;
}

}  // namespace win
