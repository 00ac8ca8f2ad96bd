// Rectangle arithmetic.
#include <algorithm>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Region.h"

namespace gdi {

BOOL SetRect(RECT* rect, int left, int top, int right, int bottom) {
  if (!rect) return FALSE;
  *rect = RECT{left, top, right, bottom};
  return TRUE;
}

BOOL SetRectEmpty(RECT* rect) { return SetRect(rect, 0, 0, 0, 0); }

BOOL OffsetRect(RECT* rect, int dx, int dy) {
  if (!rect) return FALSE;
  *rect = RECT{rect->left + dx, rect->top + dy, rect->right + dx, rect->bottom + dy};
  return TRUE;
}

BOOL InflateRect(RECT* rect, int dx, int dy) {
  if (!rect) return FALSE;
  *rect = RECT{rect->left - dx, rect->top - dy, rect->right + dx, rect->bottom + dy};
  return TRUE;
}

// A null pointer counts as empty, and so does any rectangle with right <= left or bottom <= top,
// not only the all-zero one.
BOOL IsRectEmpty(const RECT* rect) { return !rect || RectIsEmpty(*rect) ? TRUE : FALSE; }

BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b) {
  if (!out || !a || !b) return FALSE;
  const RECT c = IntersectRects(*a, *b);
  *out = RectIsEmpty(c) ? RECT{} : c;
  return RectIsEmpty(c) ? FALSE : TRUE;
}

BOOL UnionRect(RECT* out, const RECT* a, const RECT* b) {
  if (!out || !a || !b) return FALSE;
  if (RectIsEmpty(*a) && RectIsEmpty(*b)) {
    *out = RECT{};
    return FALSE;
  }
  // An empty operand is ignored, so it cannot stretch the union toward its own corners.
  if (RectIsEmpty(*a)) *out = *b;
  else if (RectIsEmpty(*b)) *out = *a;
  else *out = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                   std::max(a->bottom, b->bottom)};
  return TRUE;
}

BOOL PtInRect(const RECT* rect, POINT p) {
  // Right and bottom edges are exclusive.
  return rect && p.x >= rect->left && p.x < rect->right && p.y >= rect->top && p.y < rect->bottom ? TRUE : FALSE;
}

BOOL EqualRect(const RECT* a, const RECT* b) { return a && b && *a == *b ? TRUE : FALSE; }

}  // namespace gdi
