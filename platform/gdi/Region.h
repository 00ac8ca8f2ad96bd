// A clip or region shape: a union of disjoint rectangles.
#pragma once

#include <vector>

#include "platform/base/WinTypes.h"

namespace gdi {

class Region {
 public:
  Region() = default;
  explicit Region(const win32::RECT& r);

  const std::vector<win32::RECT>& Rects() const { return rects_; }
  bool Empty() const { return rects_.empty(); }
  win32::RECT Bounds() const;
  int Kind() const;  // NULLREGION, SIMPLEREGION or COMPLEXREGION
  bool Contains(int x, int y) const;

  void Offset(int dx, int dy);
  Region Intersect(const Region& other) const;
  Region Intersect(const win32::RECT& r) const;
  Region Subtract(const Region& other) const;
  Region Union(const Region& other) const;
  Region Xor(const Region& other) const;

  // Calls f(x0, x1) for each part of the run [x0, x1) of row y inside the region.
  template <class F>
  void ClipRun(int y, int x0, int x1, F&& f) const {
    for (const auto& r : rects_) {
      if (y < r.top || y >= r.bottom) continue;
      const int a = x0 > r.left ? x0 : r.left;
      const int b = x1 < r.right ? x1 : r.right;
      if (a < b) f(a, b);
    }
  }

 private:
  std::vector<win32::RECT> rects_;
};

// Normalised intersection; an empty result has right <= left or bottom <= top.
win32::RECT IntersectRects(const win32::RECT& a, const win32::RECT& b);
bool RectIsEmpty(const win32::RECT& r);

}  // namespace gdi
