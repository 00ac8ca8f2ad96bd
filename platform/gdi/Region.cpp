/*
 * Keeps a region as a plain list of rectangles and builds every set operation from intersecting
 * and subtracting rectangles. Constructors and operations never store an empty rectangle. Subtract
 * carves each rectangle of the other region out of all current pieces in turn. Union is this
 * region plus the part of the other lying outside it, and Xor is the two differences joined.
 * Pieces stay disjoint when the inputs are, but touching pieces are never merged, so the count of
 * rectangles only grows.
 */
#include "platform/gdi/Region.h"

#include <algorithm>

#include "platform/gdi/GdiTypes.h"

namespace gdi {

using win32::RECT;

RECT IntersectRects(const RECT& a, const RECT& b) {
  return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}

// Inverted rectangles count as empty, which is how IntersectRects reports no overlap.
bool RectIsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

Region::Region(const RECT& r) {
  // An empty rectangle yields a region with no rectangles, which Kind reports as NULLREGION.
  if (!RectIsEmpty(r)) rects_.push_back(r);
}

RECT Region::Bounds() const {
  if (rects_.empty()) return RECT{};
  // Starting from the first rectangle rather than a zero one keeps a region far from the origin
  // from being stretched to include 0,0.
  RECT b = rects_.front();
  for (const auto& r : rects_) {
    b.left = std::min(b.left, r.left);
    b.top = std::min(b.top, r.top);
    b.right = std::max(b.right, r.right);
    b.bottom = std::max(b.bottom, r.bottom);
  }
  return b;
}

int Region::Kind() const {
  if (rects_.empty()) return NULLREGION;
  // Counts stored pieces, so a rectangular area that was stored as two pieces reports
  // COMPLEXREGION.
  return rects_.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

bool Region::Contains(int x, int y) const {
  return std::any_of(rects_.begin(), rects_.end(),
                     [&](const RECT& r) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; });
}

void Region::Offset(int dx, int dy) {
  for (auto& r : rects_) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
  }
}

Region Region::Intersect(const RECT& r) const {
  Region out;
  for (const auto& a : rects_) {
    const RECT c = IntersectRects(a, r);
    if (!RectIsEmpty(c)) out.rects_.push_back(c);
  }
  return out;
}

Region Region::Intersect(const Region& other) const {
  Region out;
  for (const auto& b : other.rects_) {
    // Each of other's rectangles clips all of this region's pieces; the result can hold up to the
    // product of the two counts.
    Region part = Intersect(b);
    out.rects_.insert(out.rects_.end(), part.rects_.begin(), part.rects_.end());
  }
  return out;
}

namespace {

// The up to four pieces of a that lie outside b.
void SubtractRect(const RECT& a, const RECT& b, std::vector<RECT>& out) {
  const RECT c = IntersectRects(a, b);
  if (RectIsEmpty(c)) {
    out.push_back(a);
    return;
  }
  // Top and bottom bands take a's full width, while the side pieces take only c's rows, so the
  // pieces never overlap. For a={0,0,10,10} and b={2,3,5,20}, c={2,3,5,10} gives top {0,0,10,3},
  // left {0,3,2,10} and right {5,3,10,10}, with no bottom piece.
  if (a.top < c.top) out.push_back(RECT{a.left, a.top, a.right, c.top});
  if (c.bottom < a.bottom) out.push_back(RECT{a.left, c.bottom, a.right, a.bottom});
  if (a.left < c.left) out.push_back(RECT{a.left, c.top, c.left, c.bottom});
  if (c.right < a.right) out.push_back(RECT{c.right, c.top, a.right, c.bottom});
}

}  // namespace

Region Region::Subtract(const Region& other) const {
  std::vector<RECT> cur = rects_;
  for (const auto& b : other.rects_) {
    std::vector<RECT> next;
    for (const auto& a : cur) SubtractRect(a, b, next);
    cur.swap(next);
  }
  Region out;
  out.rects_ = std::move(cur);
  return out;
}

Region Region::Union(const Region& other) const {
  // Taking other's part outside this region first keeps the joined pieces disjoint; this region's
  // rectangles are then placed ahead of it.
  Region out = other.Subtract(*this);
  out.rects_.insert(out.rects_.begin(), rects_.begin(), rects_.end());
  return out;
}

Region Region::Xor(const Region& other) const {
  Region out = Subtract(other);
  Region back = other.Subtract(*this);
  out.rects_.insert(out.rects_.end(), back.rects_.begin(), back.rects_.end());
  return out;
}

}  // namespace gdi
