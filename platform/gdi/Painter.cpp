/*
 * Turns brushes into inks and paints them as horizontal runs on a DC's surface. BrushInk resolves
 * a brush once against the DC's background colour, background mode and brush origin, and
 * BrushPixel then picks each pixel's colour. A Painter captures the DC's target, effective clip
 * and origin when it is made. It shifts device coordinates to surface ones, clips every run and
 * applies the ROP2. It also grows a touched rectangle that Done, or the destructor, reports to the
 * surface once.
 */
#include "platform/gdi/Painter.h"

#include <algorithm>

#include "platform/gdi/Raster.h"

namespace gdi {

namespace {

// 8 x 8 hatch patterns, one byte per row, bit 7 the leftmost pixel.
constexpr uint8_t kHatch[6][8] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF},  // horizontal
    {0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01},  // vertical
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // \ diagonal
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // / diagonal
    {0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0xFF},  // cross
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // diagonal cross
};

}  // namespace

Ink BrushInk(const DeviceContext& dc, const BrushObject* brush) {
  Ink ink;
  if (!brush || brush->log.lbStyle == BS_NULL) return ink;
  const auto& st = dc.State();
  const POINT o = dc.Origin();
  // A solid brush needs no per-pixel work. The top byte of the COLORREF is masked off first.
  if (brush->log.lbStyle == BS_SOLID) return Ink::Color(RgbFromColorRef(brush->log.lbColor & 0xFFFFFF));
  // A pattern brush without its copied pixels paints nothing.
  if (brush->log.lbStyle == BS_PATTERN && !brush->pattern) return ink;
  ink.kind = Ink::Kind::Brush;
  ink.brush = brush;
  ink.rgb = RgbFromColorRef(brush->log.lbColor & 0xFFFFFF);
  ink.bkRgb = RgbFromColorRef(st.bkColor & 0xFFFFFF);
  ink.opaqueBk = st.bkMode != TRANSPARENT;
  // The origin is kept in surface coordinates so that BrushPixel can work on surface pixels
  // directly.
  ink.brushOrg = POINT{o.x + st.brushOrg.x, o.y + st.brushOrg.y};
  return ink;
}

bool BrushPixel(const Ink& ink, int x, int y, uint32_t* out) {
  if (ink.kind == Ink::Kind::Color) {
    *out = ink.rgb;
    return true;
  }
  if (ink.kind != Ink::Kind::Brush) return false;
  const BrushObject& b = *ink.brush;
  const int px = x - ink.brushOrg.x;
  const int py = y - ink.brushOrg.y;
  if (b.log.lbStyle == BS_PATTERN) {
    const Surface& s = *b.pattern;
    const int w = s.Width(), h = s.Height();
    *out = s.GetRgb(((px % w) + w) % w, ((py % h) + h) % h);
    return true;
  }
  // A hatch index outside the table falls back to the first pattern.
  const unsigned hatch = b.log.lbHatch < 6 ? b.log.lbHatch : 0;
  // The low three bits pick the row and the bit, which also wraps negative offsets into 0 to 7.
  const bool on = (kHatch[hatch][py & 7] >> (7 - (px & 7))) & 1;
  if (on) {
    *out = ink.rgb;
    return true;
  }
  // In transparent background mode, pixels where the hatch is off are left as they are.
  if (!ink.opaqueBk) return false;
  *out = ink.bkRgb;
  return true;
}

// The DC's target, clip and origin are taken now, so later changes to the DC do not reach this
// painter.
Painter::Painter(DeviceContext& dc, int rop2)
    : surface_(dc.Target()), clip_(dc.EffectiveClip()), origin_(dc.Origin()), rop2_(rop2) {}

void Painter::Run(int y, int x0, int x1, const Ink& ink) {
  if (!surface_ || ink.kind == Ink::Kind::None || x0 >= x1) return;
  const int sy = y + origin_.y;
  clip_.ClipRun(sy, x0 + origin_.x, x1 + origin_.x, [&](int a, int b) {
    const int n = b - a;
    Touched(sy, a, b);
    // A ROP2 of 0 or R2_COPYPEN is a plain copy, and with a single colour that becomes one
    // FillRun.
    const bool plainCopy = rop2_ == 0 || rop2_ == R2_COPYPEN;
    if (plainCopy && ink.kind == Ink::Kind::Color) {
      surface_->FillRun(a, sy, n, ink.rgb);
      return;
    }
    row_.resize(static_cast<size_t>(n));
    surface_->ReadRun(a, sy, n, row_.data());
    for (int i = 0; i < n; ++i) {
      uint32_t p;
      // Pixels that BrushPixel skips keep the values just read, so the write-back leaves them
      // unchanged.
      if (!BrushPixel(ink, a + i, sy, &p)) continue;
      row_[static_cast<size_t>(i)] = plainCopy ? p : ApplyRop2(rop2_, p, row_[static_cast<size_t>(i)]);
    }
    surface_->WriteRun(a, sy, n, row_.data());
  });
}

RECT Painter::Reach(int margin) const {
  const RECT b = clip_.Bounds();
  return RECT{b.left - origin_.x - margin, b.top - origin_.y - margin, b.right - origin_.x + margin,
              b.bottom - origin_.y + margin};
}

void Painter::Box(const RECT& r, const Ink& ink) {
  const RECT reach = Reach(0);
  const int y0 = std::max(r.top, reach.top), y1 = std::min(r.bottom, reach.bottom);
  // Rows outside the clip bounds are skipped here, and Run clips the columns.
  for (int y = y0; y < y1; ++y) Run(y, r.left, r.right, ink);
}

void Painter::Touched(int y, int x0, int x1) {
  // The first run sets the rectangle and later runs widen it.
  if (!touched_) {
    touchedArea_ = RECT{x0, y, x1, y + 1};
    touched_ = true;
    return;
  }
  touchedArea_.left = std::min<LONG>(touchedArea_.left, x0);
  touchedArea_.right = std::max<LONG>(touchedArea_.right, x1);
  touchedArea_.top = std::min<LONG>(touchedArea_.top, y);
  touchedArea_.bottom = std::max<LONG>(touchedArea_.bottom, y + 1);
}

void Painter::Done() {
  if (touched_ && surface_) surface_->Touch(touchedArea_);
  // The flag is reset so that the destructor does not report the same area twice.
  touched_ = false;
}

}  // namespace gdi

namespace gdi {

void Painter::Coverage(int y, int x, const uint8_t* coverage, int n, uint32_t rgb) {
  if (!surface_ || n <= 0) return;
  const int sy = y + origin_.y, sx = x + origin_.x;
  clip_.ClipRun(sy, sx, sx + n, [&](int a, int b) {
    const int len = b - a;
    row_.resize(static_cast<size_t>(len));
    surface_->ReadRun(a, sy, len, row_.data());
    Touched(sy, a, b);
    for (int i = 0; i < len; ++i) {
      // The clipped part may start past sx, so coverage is indexed by the offset from sx.
      const uint32_t c = coverage[a - sx + i];
      if (c == 0) continue;
      uint32_t& d = row_[static_cast<size_t>(i)];
      if (c == 255) {
        d = rgb;
        continue;
      }
      uint32_t out = 0;
      for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t s = (rgb >> shift) & 0xFF, t = (d >> shift) & 0xFF;
        // Each channel is blended with rounding: source 255 over destination 0 at coverage 128
        // gives (32640 + 127) / 255 = 128. Bits above 24 come out zero.
        out |= ((s * c + t * (255 - c) + 127) / 255) << shift;
      }
      d = out;
    }
    surface_->WriteRun(a, sy, len, row_.data());
  });
}

void Painter::Restrict(const RECT& r) {
  // The rectangle is shifted by the origin into surface coordinates, the space the clip is held
  // in, before the intersection.
  clip_ = clip_.Intersect(RECT{r.left + origin_.x, r.top + origin_.y, r.right + origin_.x, r.bottom + origin_.y});
}

}  // namespace gdi
