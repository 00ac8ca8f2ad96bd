/*
 * Keeps each window's invalid area as one bounding rectangle in client coordinates, with an erase
 * flag and a frame-dirty flag, and hands out DCs drawing on the window's own surface.
 * InvalidateRect and InvalidateWhole grow the rectangle, ValidateRect shrinks or clears it, and
 * BeginPaint takes and clears it. BeginPaint sends WM_NCPAINT first for a dirty frame and
 * WM_ERASEBKGND afterwards for erase. A window of a CS_OWNDC class keeps one DC in its WndObject;
 * it is rebuilt when the surface or client rectangle changes and freed only by DropOwnDC. Any sent
 * message may destroy the window, so each SendMessage is followed by a new Find.
 */
#include <algorithm>

#include "platform/gdi/Gdi.h"
#include "platform/win/MessageLoop.h"
#include "platform/win/Paint.h"
#include "platform/win/WinInternal.h"
#include "platform/win/WindowPos.h"

namespace win {

namespace detail {

namespace {

RECT Intersect(const RECT& a, const RECT& b) {
  RECT r;
  gdi::IntersectRect(&r, &a, &b);
  return r;
}

bool Empty(const RECT& r) { return gdi::IsRectEmpty(&r); }

RECT Union(const RECT& a, const RECT& b) {
  RECT r;
  gdi::UnionRect(&r, &a, &b);
  return r;
}

// Invalid areas are kept relative to the client's top-left, so the client rectangle is moved to
// the origin.
RECT ClientSize(const WndObject& w) {
  const RECT c = ClientRectInWindow(w);
  return RECT{0, 0, c.width(), c.height()};
}

bool HasFrame(const WndObject& w) {
  const RECT in = FrameInsets(w.style, w.exStyle);
  return in.left || in.top || in.right || in.bottom;
}

// A DC on the window's surface: device (0, 0) at `origin` of the surface,
// drawing limited to `clip` (surface coordinates).
HDC SurfaceDC(WndObject& w, POINT origin, RECT clip) {
  auto surface = EnsureSurface(w);
  // Without a surface the result is 0, and callers get no DC.
  if (!surface) return 0;
  return gdi::CreateDCForSurface(surface, origin.x, origin.y, clip);
}

bool HasOwnDC(const WndObject& w) { return w.cls && (w.cls->wc.style & CS_OWNDC); }

// Carries what a user of an own DC set up in it over to its successor.
void CopyDCState(HDC from, HDC to) {
  // Only the objects, colours, modes, extents and origins listed here move to the new DC.
  for (UINT type : {gdi::OBJ_FONT, gdi::OBJ_PEN, gdi::OBJ_BRUSH})
    if (HGDIOBJ o = gdi::GetCurrentObject(from, type)) gdi::SelectObject(to, o);
  gdi::SetTextColor(to, gdi::GetTextColor(from));
  gdi::SetBkColor(to, gdi::GetBkColor(from));
  gdi::SetBkMode(to, gdi::GetBkMode(from));
  gdi::SetROP2(to, gdi::GetROP2(from));
  gdi::SetTextAlign(to, gdi::GetTextAlign(from));
  gdi::SetStretchBltMode(to, gdi::GetStretchBltMode(from));
  gdi::SetPolyFillMode(to, gdi::GetPolyFillMode(from));
  gdi::SetMapMode(to, gdi::GetMapMode(from));
  POINT p;
  SIZE z;
  if (gdi::GetWindowExtEx(from, &z)) gdi::SetWindowExtEx(to, z.cx, z.cy, nullptr);
  if (gdi::GetViewportExtEx(from, &z)) gdi::SetViewportExtEx(to, z.cx, z.cy, nullptr);
  if (gdi::GetWindowOrgEx(from, &p)) gdi::SetWindowOrgEx(to, p.x, p.y, nullptr);
  if (gdi::GetViewportOrgEx(from, &p)) gdi::SetViewportOrgEx(to, p.x, p.y, nullptr);
}

// The window's own DC, made anew (with the old one's state) when the window's
// surface or client area changed since it was made.
HDC OwnDC(WndObject& w) {
  auto surface = EnsureSurface(w);
  if (!surface) return 0;
  const RECT c = ClientRectInWindow(w);
  // The DC is reused while the surface object and the client rectangle are unchanged. A resize
  // changes the client rectangle and so builds a new DC.
  if (w.ownDC && w.ownDCSurface == surface && w.ownDCClient == c) return w.ownDC;
  // Device origin at the client's top-left on the surface, clipped to the whole client area.
  const HDC dc = gdi::CreateDCForSurface(surface, c.left, c.top, c);
  // If creation fails, the old DC (possibly for a stale surface) is returned instead of 0.
  if (!dc) return w.ownDC;
  // The state is copied before the old DC is deleted, since the copy reads from it.
  if (w.ownDC) {
    CopyDCState(w.ownDC, dc);
    gdi::DeleteDC(w.ownDC);
  }
  w.ownDC = dc;
  w.ownDCSurface = surface;
  w.ownDCClient = c;
  return dc;
}

}  // namespace

void DropOwnDC(WndObject& w) {
  // Clearing ownDC is enough to make the next OwnDC build a new DC.
  if (w.ownDC) gdi::DeleteDC(w.ownDC);
  w.ownDC = 0;
  w.ownDCSurface.reset();
}

void InvalidateWhole(HWND hwnd, bool erase, bool frame) {
  WndObject* w = Find(hwnd);
  if (!w || hwnd == Desktop()) return;
  const RECT all = ClientSize(*w);
  // With an empty client area nothing is marked, but the frame can still be.
  if (!Empty(all)) {
    // The whole client area covers any earlier invalid area, so it replaces it rather than being
    // united with it.
    w->update = all;
    w->hasUpdate = true;
    // The erase request accumulates; only validating or painting clears it.
    w->updateErase = w->updateErase || erase;
  }
  if (frame) InvalidateFrame(hwnd);
}

void InvalidateFrame(HWND hwnd) {
  WndObject* w = Find(hwnd);
  // Frameless windows never get frameDirty, so they never receive WM_NCPAINT.
  if (w && hwnd != Desktop() && HasFrame(*w)) w->frameDirty = true;
}

bool NeedsPaint(const WndObject& w) { return w.hasUpdate || w.frameDirty; }

}  // namespace detail

using namespace detail;

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  WndObject* w = Find(hwnd);
  if (!w || hwnd == Desktop()) return FALSE;
  const RECT all = ClientSize(*w);
  // Clipped to the client area. Example: with a client of 100x50, rect {90,40,200,200} adds
  // {90,40,100,50}; a rect entirely outside adds nothing and still returns TRUE.
  const RECT add = rect ? Intersect(*rect, all) : all;
  if (Empty(add)) return TRUE;
  // The bounding rectangle of both areas: {0,0,10,10} and then {90,40,100,50} gives {0,0,100,50}.
  w->update = w->hasUpdate ? Union(w->update, add) : add;
  w->hasUpdate = true;
  if (erase) w->updateErase = true;
  return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
  WndObject* w = Find(hwnd);
  if (!w) return FALSE;
  if (!w->hasUpdate) return TRUE;
  if (!rect) {
    w->hasUpdate = false;
    w->updateErase = false;
    w->update = RECT{};
    return TRUE;
  }
  // The invalid area is one rectangle: it shrinks only where the validated
  // rectangle cuts off a whole side of it.
  RECT u = w->update;
  const RECT& v = *rect;
  // Example: update {0,0,100,50} validated by {0,0,100,20} covers X and cuts the top, leaving
  // {0,20,100,50}. Validating {0,10,100,20} touches neither side, so nothing changes.
  const bool coversX = v.left <= u.left && v.right >= u.right;
  const bool coversY = v.top <= u.top && v.bottom >= u.bottom;
  if (coversX && coversY) {
    u = RECT{};
  } else if (coversX) {
    if (v.top <= u.top && v.bottom > u.top) u.top = v.bottom;
    else if (v.bottom >= u.bottom && v.top < u.bottom) u.bottom = v.top;
  } else if (coversY) {
    if (v.left <= u.left && v.right > u.left) u.left = v.right;
    else if (v.right >= u.right && v.left < u.right) u.right = v.left;
  }
  // A fully cut rectangle clears the update and its erase request.
  if (Empty(u)) {
    w->hasUpdate = false;
    w->updateErase = false;
    w->update = RECT{};
  } else {
    w->update = u;
  }
  return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, RECT* out, BOOL erase) {
  WndObject* w = Find(hwnd);
  if (!w) return FALSE;
  // The area is reported before any erase below, which does not change it.
  if (out) *out = w->hasUpdate ? w->update : RECT{};
  if (w->hasUpdate && erase && w->updateErase) {
    // Erasing now, as the platform does when asked to.
    HDC dc = GetDC(hwnd);
    SendMessage(hwnd, WM_ERASEBKGND, static_cast<WPARAM>(dc), 0);
    ReleaseDC(hwnd, dc);
    // The erase handler may destroy the window, so the flag is cleared only on a window that still
    // exists.
    if (WndObject* again = Find(hwnd)) again->updateErase = false;
  }
  return w->hasUpdate ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hwnd) {
  WndObject* w = Find(hwnd);
  if (!w) return FALSE;
  // A window hidden by itself or by an ancestor is not painted; its invalid area stays pending.
  if (!VisibleChain(hwnd)) return TRUE;
  // WM_NCPAINT is sent here only when no WM_PAINT follows, because BeginPaint sends it itself for
  // a dirty frame.
  if (w->frameDirty && !w->hasUpdate) {
    w->frameDirty = false;
    SendMessage(hwnd, WM_NCPAINT, 1, 0);
  }
  if (WndObject* again = Find(hwnd); again && again->hasUpdate) SendMessage(hwnd, WM_PAINT, 0, 0);
  return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN, UINT flags) {
  WndObject* w = Find(hwnd);
  if (!w) return FALSE;
  // Invalidation runs before validation, so setting both flags validates what was just
  // invalidated.
  if (flags & RDW_INVALIDATE) InvalidateRect(hwnd, rect, (flags & RDW_ERASE) ? TRUE : FALSE);
  if (flags & RDW_VALIDATE) ValidateRect(hwnd, rect);
  if ((flags & RDW_FRAME) && (flags & RDW_INVALIDATE)) InvalidateFrame(hwnd);
  if (flags & RDW_ALLCHILDREN)
    for (HWND c : GetChildWindows(hwnd)) RedrawWindow(c, nullptr, 0, flags & ~RDW_UPDATENOW);
  if (flags & RDW_UPDATENOW) {
    // The parent paints before its children, each child updated recursively with its own
    // descendants.
    UpdateWindow(hwnd);
    if (flags & RDW_ALLCHILDREN)
      for (HWND c : GetChildWindows(hwnd)) RedrawWindow(c, nullptr, 0, RDW_UPDATENOW | RDW_ALLCHILDREN);
  }
  return TRUE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
  auto keep = Ref(hwnd);
  if (!keep || !ps || hwnd == Desktop()) return 0;
  // The frame is painted before the client area; if WM_NCPAINT destroyed the window, there is no
  // DC.
  if (keep->frameDirty) {
    keep->frameDirty = false;
    SendMessage(hwnd, WM_NCPAINT, 1, 0);
    if (!Find(hwnd)) return 0;
  }
  const RECT area = keep->hasUpdate ? keep->update : RECT{};
  const bool erase = keep->hasUpdate && keep->updateErase;
  // The invalid area is taken and cleared before painting, so invalidation done during WM_PAINT
  // survives to the next paint.
  keep->hasUpdate = false;
  keep->updateErase = false;
  keep->update = RECT{};

  const RECT c = ClientRectInWindow(*keep);
  // The clip is in surface coordinates, so the client offset is added to the client-relative area.
  const RECT clip{c.left + area.left, c.top + area.top, c.left + area.right, c.top + area.bottom};
  // An own DC is handed out whole: its clip cannot be narrowed for a while.
  ps->hdc = HasOwnDC(*keep) ? OwnDC(*keep) : SurfaceDC(*keep, POINT{c.left, c.top}, clip);
  ps->rcPaint = area;
  ps->fErase = FALSE;
  // fErase is TRUE only when WM_ERASEBKGND returned 0; without a DC no erase is sent.
  if (erase && ps->hdc) ps->fErase = SendMessage(hwnd, WM_ERASEBKGND, static_cast<WPARAM>(ps->hdc), 0) ? FALSE : TRUE;
  return ps->hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  // EndPaint only releases the DC; BeginPaint already validated the area.
  if (ps && ps->hdc) ReleaseDC(hwnd, ps->hdc);
  return TRUE;
}

HDC GetDC(HWND hwnd) {
  if (hwnd == 0 || hwnd == Desktop()) {
    auto screen = ComposeScreen();
    if (!screen) return 0;
    // The screen picture is freshly composed for this DC only.
    return gdi::CreateDCForSurface(screen, 0, 0, RECT{0, 0, screen->Width(), screen->Height()});
  }
  WndObject* w = Find(hwnd);
  if (!w) return 0;
  if (HasOwnDC(*w)) return OwnDC(*w);
  const RECT c = ClientRectInWindow(*w);
  return SurfaceDC(*w, POINT{c.left, c.top}, c);
}

HDC GetWindowDC(HWND hwnd) {
  if (hwnd == 0 || hwnd == Desktop()) return GetDC(0);
  WndObject* w = Find(hwnd);
  if (!w) return 0;
  // Device origin at the surface's top-left, covering frame and client.
  return SurfaceDC(*w, POINT{}, RECT{0, 0, w->rect.width(), w->rect.height()});
}

int ReleaseDC(HWND hwnd, HDC dc) {
  if (!dc) return 0;
  // Own DCs live as long as their window; releasing them does nothing.
  if (WndObject* w = Find(hwnd); w && w->ownDC == dc) return 1;
  return gdi::DeleteDC(dc) ? 1 : 0;
}

}  // namespace win
