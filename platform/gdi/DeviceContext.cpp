/*
 * Gives a device context its target and its geometry. A window DC draws on a shared surface at an
 * origin within a system clip, while a memory DC draws on whatever bitmap its current state holds,
 * so selecting or restoring a bitmap changes its target. Logical points map to the DC's device
 * coordinates through the window and viewport origins and extents, using rounded 64-bit
 * arithmetic. FixExtents brings those extents in line with the mapping mode after each change.
 * BaseClip gives the existing area in DC device coordinates, and EffectiveClip adds the selected
 * clip and shifts the result by the origin into surface coordinates.
 */
#include "platform/gdi/DeviceContext.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace gdi {

namespace {

// Device coordinates stay within +-2^30 so that adding an origin or taking a
// difference never overflows.
constexpr int64_t kCoordLimit = 0x3FFFFFFF;

// Round-to-nearest scaling of a*b/c in 64 bits, clamped to the coordinate range.
LONG MulDivRound(int64_t a, int64_t b, int64_t c, int64_t add) {
  // A zero divisor yields the offset alone, so a degenerate extent collapses the axis onto its
  // origin instead of dividing by zero.
  if (c == 0) return static_cast<LONG>(std::clamp(add, -kCoordLimit, kCoordLimit));
  int64_t n = a * b;
  // Rounding works on magnitudes so that halves go away from zero on both sides: 7/2 gives 4 and
  // -7/2 gives -4.
  int64_t q = (n >= 0) == (c > 0) ? (std::llabs(n) + std::llabs(c) / 2) / std::llabs(c)
                                  : -((std::llabs(n) + std::llabs(c) / 2) / std::llabs(c));
  return static_cast<LONG>(std::clamp(q + add, -kCoordLimit, kCoordLimit));
}

// A DC starts with the stock black pen, white brush and system font, each recorded with both its
// handle and its table object.
Selected<PenObject> DefaultPen() {
  return {StockHandle(BLACK_PEN), ObjectTable::Instance().Get<PenObject>(StockHandle(BLACK_PEN))};
}
Selected<BrushObject> DefaultBrush() {
  return {StockHandle(WHITE_BRUSH), ObjectTable::Instance().Get<BrushObject>(StockHandle(WHITE_BRUSH))};
}
Selected<FontObject> DefaultFont() {
  return {StockHandle(SYSTEM_FONT), ObjectTable::Instance().Get<FontObject>(StockHandle(SYSTEM_FONT))};
}

}  // namespace

DeviceContext::DeviceContext(std::shared_ptr<Surface> surface, POINT origin, const RECT& systemClip)
    : memory_(false), surface_(std::move(surface)), origin_(origin), systemClip_(systemClip) {
  state_.pen = DefaultPen();
  state_.brush = DefaultBrush();
  state_.font = DefaultFont();
}

// A memory DC has no surface of its own and no origin; it draws on the bitmap held in its state.
DeviceContext::DeviceContext(Selected<BitmapObject> bitmap) : memory_(true) {
  state_.pen = DefaultPen();
  state_.brush = DefaultBrush();
  state_.font = DefaultFont();
  state_.bitmap = std::move(bitmap);
}

Surface* DeviceContext::Target() const {
  // The target follows the bitmap in the current state, so a restored or newly selected bitmap
  // changes it; null when no bitmap or surface is held.
  if (memory_) return state_.bitmap.object ? state_.bitmap.object->surface.get() : nullptr;
  return surface_.get();
}

std::shared_ptr<Surface> DeviceContext::TargetShared() const {
  if (memory_) return state_.bitmap.object ? state_.bitmap.object->surface : nullptr;
  return surface_;
}

bool DeviceContext::IsIdentityMapping() const {
  const auto& s = state_;
  // Equal extents of any size count, so a 5x5 window onto a 5x5 viewport is an identity as well as
  // 1x1.
  return s.windowOrg.x == 0 && s.windowOrg.y == 0 && s.viewportOrg.x == 0 && s.viewportOrg.y == 0 &&
         s.windowExt.cx == s.viewportExt.cx && s.windowExt.cy == s.viewportExt.cy;
}

POINT DeviceContext::ToDevice(POINT p) const {
  const auto& s = state_;
  // Device = (logical - windowOrg) * viewportExt / windowExt + viewportOrg; in MM_LOMETRIC x = 254
  // gives 254 * 96 / 254 = 96 and y = 254 gives -96.
  return POINT{MulDivRound(int64_t{p.x} - s.windowOrg.x, s.viewportExt.cx, s.windowExt.cx, s.viewportOrg.x),
               MulDivRound(int64_t{p.y} - s.windowOrg.y, s.viewportExt.cy, s.windowExt.cy, s.viewportOrg.y)};
}

POINT DeviceContext::ToLogical(POINT p) const {
  const auto& s = state_;
  return POINT{MulDivRound(int64_t{p.x} - s.viewportOrg.x, s.windowExt.cx, s.viewportExt.cx, s.windowOrg.x),
               MulDivRound(int64_t{p.y} - s.viewportOrg.y, s.windowExt.cy, s.viewportExt.cy, s.windowOrg.y)};
}

RECT DeviceContext::RectToDevice(const RECT& r) const {
  const POINT a = ToDevice(POINT{r.left, r.top});
  const POINT b = ToDevice(POINT{r.right, r.bottom});
  // Corners are reordered after mapping because a negative extent, such as the -96 of the metric
  // modes, swaps top and bottom.
  return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

double DeviceContext::ScaleX() const {
  // A zero window extent reports a scale of 1 instead of dividing by zero.
  return state_.windowExt.cx ? static_cast<double>(state_.viewportExt.cx) / state_.windowExt.cx : 1.0;
}

double DeviceContext::ScaleY() const {
  return state_.windowExt.cy ? static_cast<double>(state_.viewportExt.cy) / state_.windowExt.cy : 1.0;
}

Region DeviceContext::BaseClip() const {
  const Surface* s = Target();
  if (!s) return Region();
  RECT all{0, 0, s->Width(), s->Height()};
  if (memory_) return Region(all);
  // A window DC's base is the system clip cut to the surface, shifted back by the origin: origin
  // (100, 50) with system clip {100, 50, 300, 250} gives {0, 0, 200, 200}.
  RECT r = IntersectRects(systemClip_, all);
  Region reg(r);
  reg.Offset(-origin_.x, -origin_.y);
  return reg;
}

Region DeviceContext::EffectiveClip() const {
  Region base = BaseClip();
  // The selected clip is in the same DC device coordinates as the base, so the two are intersected
  // before the single shift to surface coordinates; a memory DC's origin is zero.
  if (state_.clip) base = base.Intersect(*state_.clip);
  const POINT o = Origin();
  base.Offset(o.x, o.y);
  return base;
}

void DeviceContext::FixExtents() {
  auto& s = state_;
  switch (s.mapMode) {
    case MM_TEXT:
      s.windowExt = SIZE{1, 1};
      s.viewportExt = SIZE{1, 1};
      break;
    // Fixed metric modes at 96 dots per inch; y grows upwards.
    case MM_LOMETRIC:
    case MM_HIMETRIC:
    case MM_LOENGLISH:
    case MM_HIENGLISH:
    case MM_TWIPS: {
      // Logical units per inch of each metric mode, from MM_LOMETRIC on.
      static constexpr LONG kUnitsPerInch[] = {254, 2540, 100, 1000, 1440};
      // Indexing relies on the five metric modes being numbered consecutively from MM_LOMETRIC:
      // MM_TWIPS reads entry 4, 1440.
      const LONG units = kUnitsPerInch[s.mapMode - MM_LOMETRIC];
      s.windowExt = SIZE{units, units};
      s.viewportExt = SIZE{96, -96};
      break;
    }
    case MM_ISOTROPIC: {
      // Shrink the larger scale so that both axes use the same one.
      if (s.windowExt.cx == 0 || s.windowExt.cy == 0) break;
      const double sx = std::fabs(static_cast<double>(s.viewportExt.cx) / s.windowExt.cx);
      const double sy = std::fabs(static_cast<double>(s.viewportExt.cy) / s.windowExt.cy);
      // Window 100x100 onto viewport 200x50 gives sx = 2 and sy = 0.5, so cx becomes 0.5 * 100 =
      // 50 with its sign kept; equal scales change nothing.
      if (sx > sy) {
        const double v = sy * std::abs(s.windowExt.cx);
        s.viewportExt.cx = (s.viewportExt.cx < 0 ? -1 : 1) * static_cast<LONG>(std::lround(v));
      } else if (sy > sx) {
        const double v = sx * std::abs(s.windowExt.cy);
        s.viewportExt.cy = (s.viewportExt.cy < 0 ? -1 : 1) * static_cast<LONG>(std::lround(v));
      }
      break;
    }
    // MM_ANISOTROPIC keeps whatever extents were set.
    default:
      break;
  }
}

std::shared_ptr<DeviceContext> LookupDC(HDC dc) { return ObjectTable::Instance().Get<DeviceContext>(dc); }

}  // namespace gdi
