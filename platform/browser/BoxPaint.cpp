/*
 * Paints layout boxes onto a DC where plain drawing calls fall short: see-through and rounded
 * fills, drawing masked to rounded corners, and styled borders. Pixels copies a clipped area of
 * the DC into a MemoryCanvas when it is built, lets code change the 32-bit pixels there, and
 * copies them back on Write. RoundBox describes a box with elliptic corners. Cover combines Plain,
 * Sample and Contains into the share of a pixel that lies inside the box. FillBox and
 * BorderPainter add up premultiplied colour per pixel in a Premul and blend it over the old pixel
 * with Over. Masked and InsideCorners keep a copy of an area from before a draw and Mix the old
 * pixels back by a keep factor. Square, opaque cases go straight to FillRect without reading any
 * pixels.
 */
#include "platform/browser/BoxPaint.h"

#include "platform/browser/MemoryCanvas.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace browser {

using win32::HDC;
using win32::RECT;

namespace {

// 4 samples per axis make 16 per pixel, so a pixel cut by a curve is covered in steps of 1/16.
constexpr int kSamples = 4;  // per axis, where an edge crosses a pixel

// Rects that don't overlap give an inverted result; callers test it with IsEmpty before using it.
RECT Intersect(const RECT& a, const RECT& b) {
  return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}
bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// The pixels of an area of a DC (within what can be drawn), read into
// memory, changed there and written back.
class Pixels {
 public:
  // The area is clipped to GetClipBox first, so no pixel outside the drawable part is read or
  // written. When the result is empty, canvas_ stays null and At must not be called.
  Pixels(HDC dc, const RECT& area) : dc_(dc) {
    RECT drawable{};
    gdi::GetClipBox(dc, &drawable);
    area_ = Intersect(area, drawable);
    if (IsEmpty(area_)) return;
    canvas_ = std::make_unique<MemoryCanvas>(area_.right - area_.left, area_.bottom - area_.top);
    // If the canvas has no bits, the area is cleared so that Empty() turns true and both Read and
    // Write do nothing.
    if (!canvas_->bits) area_ = {};
    // The pixels are read while the object is built, so it holds the DC as it was at that moment.
    // MaskedAreas relies on this to keep a copy from before drawing.
    Read();
  }
  Pixels(const Pixels&) = delete;
  Pixels& operator=(const Pixels&) = delete;

  bool Empty() const { return IsEmpty(area_); }
  const RECT& Area() const { return area_; }
  void Read() {
    if (!Empty()) gdi::BitBlt(canvas_->dc, 0, 0, Width(), Height(), dc_, area_.left, area_.top, gdi::SRCCOPY);
  }
  void Write() {
    if (!Empty()) gdi::BitBlt(dc_, area_.left, area_.top, Width(), Height(), canvas_->dc, 0, 0, gdi::SRCCOPY);
  }
  // The pixel at logical (x, y), inside Area().
  uint32_t& At(int x, int y) { return canvas_->bits[static_cast<size_t>(y - area_.top) * Width() + (x - area_.left)]; }

 private:
  int Width() const { return area_.right - area_.left; }
  int Height() const { return area_.bottom - area_.top; }

  HDC dc_;
  RECT area_{};
  std::unique_ptr<MemoryCanvas> canvas_;
};

// A colour with its alpha already applied (0..255 per channel, alpha 0..1).
struct Premul {
  // r, g and b are sums of a channel times alpha times share, so each stays within 0..255 times a.
  double r = 0, g = 0, b = 0, a = 0;
  // Example: colour (200, 0, 0) at alpha 128 with share 0.5 gives k ≈ 0.251, so r grows by about
  // 50.2 and a by 0.251.
  void Add(const litehtml::web_color& c, double share) {
    const double k = c.alpha / 255.0 * share;
    r += c.red * k;
    g += c.green * k;
    b += c.blue * k;
    a += k;
  }
};

// Each channel becomes the premultiplied source plus the pixel below times (1 − a). Capping a at 1
// keeps that factor from going negative. The pixel keeps red at bit 16 and blue at bit 0, and the
// top byte is written as zero. Example: red at alpha 128 over white gives 0x00FF7F7F.
uint32_t Over(uint32_t below, const Premul& c) {
  const double keep = 1 - std::min(1.0, c.a);
  const auto ch = [&](double v, int shift) {
    return static_cast<uint32_t>(std::clamp(std::lround(v + ((below >> shift) & 0xFF) * keep), 0L, 255L)) << shift;
  };
  return ch(c.r, 16) | ch(c.g, 8) | ch(c.b, 0);
}

// Blends each channel in a straight line: share 0 gives `from` and share 1 gives `to`. Example: a
// channel going from 0 to 200 with share 0.25 becomes 50.
uint32_t Mix(uint32_t from, uint32_t to, double share) {
  const auto ch = [&](int shift) {
    const double a = (from >> shift) & 0xFF, b = (to >> shift) & 0xFF;
    return static_cast<uint32_t>(std::clamp(std::lround(a + (b - a) * share), 0L, 255L)) << shift;
  };
  return ch(16) | ch(8) | ch(0);
}

// Samples a pixel: once at its centre where nothing crosses it, else on a grid.
template <class F>
void Sample(int x, int y, bool plain, const F& at) {
  // A plain pixel takes one sample with weight 1. Any other pixel takes 16 samples at cell
  // centres, each weighted 1/16, the first at (x + 0.125, y + 0.125).
  if (plain) {
    at(x + 0.5, y + 0.5, 1.0);
    return;
  }
  constexpr double share = 1.0 / (kSamples * kSamples);
  for (int sy = 0; sy < kSamples; ++sy)
    for (int sx = 0; sx < kSamples; ++sx) at(x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples, share);
}

// Uses a solid brush and ignores alpha, so it is only called for opaque colours. The brush is
// deleted right after the fill.
void FillOpaque(HDC dc, const RECT& r, const litehtml::web_color& c) {
  if (IsEmpty(r)) return;
  const auto brush = gdi::CreateSolidBrush(win32::RGB(c.red, c.green, c.blue));
  gdi::FillRect(dc, &r, brush);
  gdi::DeleteObject(brush);
}

}  // namespace

// ------------------------------------------------------------- the box

RoundBox RoundBox::Of(const litehtml::position& pos, const litehtml::border_radiuses& r) {
  RoundBox b;
  b.left = pos.x;
  b.top = pos.y;
  b.right = pos.x + pos.width;
  b.bottom = pos.y + pos.height;
  const int xs[4] = {r.top_left_x, r.top_right_x, r.bottom_right_x, r.bottom_left_x};
  const int ys[4] = {r.top_left_y, r.top_right_y, r.bottom_right_y, r.bottom_left_y};
  for (int i = 0; i < 4; ++i) {
    // A corner with one radius of zero is square.
    const bool round = xs[i] > 0 && ys[i] > 0;
    b.rx[i] = round ? xs[i] : 0;
    b.ry[i] = round ? ys[i] : 0;
  }
  // A negative width or height counts as 0. Then any positive radius sum gives f = 0 and all
  // corners become square.
  const double w = std::max(0, pos.width), h = std::max(0, pos.height);
  double f = 1;
  // f is the smallest ratio of side length to radius sum over the four sides, and it scales every
  // radius, so the corners keep their shape. Example: width 100 with top radii 80 and 60 gives f =
  // 100/140 ≈ 0.714, so the radii become 57.1 and 42.9.
  const auto limit = [&](double length, double sum) {
    if (sum > length) f = std::min(f, length / sum);
  };
  limit(w, b.rx[0] + b.rx[1]);
  limit(w, b.rx[3] + b.rx[2]);
  limit(h, b.ry[0] + b.ry[3]);
  limit(h, b.ry[1] + b.ry[2]);
  for (int i = 0; i < 4; ++i) {
    b.rx[i] *= f;
    b.ry[i] *= f;
  }
  return b;
}

// After Of or Inset, each corner has either both radii positive or both zero.
bool RoundBox::Rounded() const {
  for (int i = 0; i < 4; ++i)
    if (rx[i] > 0 && ry[i] > 0) return true;
  return false;
}

// right and bottom are held at or beyond left and top, so a border thicker than the box leaves an
// empty box rather than an inverted one.
RoundBox RoundBox::Inset(double l, double t, double r, double b) const {
  RoundBox in = *this;
  in.left += l;
  in.top += t;
  in.right = std::max(in.left, in.right - r);
  in.bottom = std::max(in.top, in.bottom - b);
  // Each corner shrinks by the widths of its two sides. Example: a radius of 10 with a border of 4
  // leaves 6, and a border of 12 leaves 0.
  const double dx[4] = {l, r, r, l}, dy[4] = {t, t, b, b};
  for (int i = 0; i < 4; ++i) {
    in.rx[i] = std::max(0.0, rx[i] - dx[i]);
    in.ry[i] = std::max(0.0, ry[i] - dy[i]);
    // A corner that loses either radius goes square on both axes. This keeps the rule of Of and
    // means Contains never divides by a zero ry.
    if (in.rx[i] == 0 || in.ry[i] == 0) in.rx[i] = in.ry[i] = 0;
  }
  return in;
}

bool RoundBox::Contains(double x, double y) const {
  // The box is half-open: the left and top edges are inside, the right and bottom edges outside.
  if (x < left || x >= right || y < top || y >= bottom) return false;
  // Corner centres: top left, top right, bottom right, bottom left.
  const double cx[4] = {left + rx[0], right - rx[1], right - rx[2], left + rx[3]};
  const double cy[4] = {top + ry[0], top + ry[1], bottom - ry[2], bottom - ry[3]};
  for (int i = 0; i < 4; ++i) {
    // Testing rx alone is enough, because ry is zero exactly when rx is.
    if (rx[i] <= 0) continue;
    // Only a point beyond its corner's ellipse centre on both axes is tested against the ellipse.
    // Since Of scaled the radii so that corners fit, the first corner that matches decides.
    const bool inX = i == 0 || i == 3 ? x < cx[i] : x > cx[i];
    const bool inY = i < 2 ? y < cy[i] : y > cy[i];
    if (!inX || !inY) continue;
    // Example: box at (0, 0) with corner radius 10 and point (1, 1): the centre is (10, 10), u = v
    // = −0.9, and u² + v² = 1.62 > 1, so the point is outside.
    const double u = (x - cx[i]) / rx[i], v = (y - cy[i]) / ry[i];
    return u * u + v * v <= 1;
  }
  return true;
}

// A pixel counts as plain if it overlaps none of the corner rectangles, which are radius-sized and
// sit in each rounded corner. Pixels wholly inside such a rectangle are still sampled.
bool RoundBox::Plain(int x, int y) const {
  const double l[4] = {left, right - rx[1], right - rx[2], left};
  const double t[4] = {top, top, bottom - ry[2], bottom - ry[3]};
  for (int i = 0; i < 4; ++i)
    if (rx[i] > 0 && x + 1 > l[i] && x < l[i] + rx[i] && y + 1 > t[i] && y < t[i] + ry[i]) return false;
  return true;
}

// Example: a pixel clear of every corner returns 1 or 0 from its single centre sample. A pixel
// crossed by a curve returns the number of its 16 samples inside, divided by 16.
double RoundBox::Cover(int x, int y) const {
  double share = 0;
  Sample(x, y, Plain(x, y), [&](double sx, double sy, double s) {
    if (Contains(sx, sy)) share += s;
  });
  return share;
}

// ------------------------------------------------------------- fills

void FillBox(HDC dc, const RoundBox& box, const RECT& clip, const litehtml::web_color& color) {
  // The bounds are rounded outwards, so pixels a fractional edge only partly reaches are still
  // visited.
  const RECT bounds{static_cast<int>(std::floor(box.left)), static_cast<int>(std::floor(box.top)),
                    static_cast<int>(std::ceil(box.right)), static_cast<int>(std::ceil(box.bottom))};
  const RECT area = Intersect(bounds, clip);
  if (color.alpha == 0 || IsEmpty(area)) return;
  // An opaque square box goes straight to the drawing layer, with no pixel read-back.
  if (color.alpha == 255 && !box.Rounded()) return FillOpaque(dc, area, color);
  Pixels px(dc, area);
  if (px.Empty()) return;
  const RECT& a = px.Area();
  for (int y = a.top; y < a.bottom; ++y)
    for (int x = a.left; x < a.right; ++x) {
      const double cover = box.Cover(x, y);
      // Pixels with zero cover are skipped and keep their exact value.
      if (cover <= 0) continue;
      Premul c;
      c.Add(color, cover);
      px.At(x, y) = Over(px.At(x, y), c);
    }
  // Write copies the whole area back, the pixels left untouched included.
  px.Write();
}

namespace {

// Takes a copy of every area before draw runs, reads each area again afterwards, and blends from
// old to new by keep. A keep of 1 or more leaves the new drawing, and 0 restores the old pixel.
// Example: keep 0.5 leaves each pixel halfway between the two.
void MaskedAreas(HDC dc, const std::vector<RECT>& areas, const std::function<void()>& draw,
                 const std::function<double(int, int)>& keep) {
  std::vector<std::unique_ptr<Pixels>> before;
  for (const auto& a : areas) before.push_back(std::make_unique<Pixels>(dc, a));
  draw();
  for (auto& b : before) {
    if (b->Empty()) continue;
    Pixels after(dc, b->Area());
    const RECT& a = after.Area();
    for (int y = a.top; y < a.bottom; ++y)
      for (int x = a.left; x < a.right; ++x) {
        const double k = keep(x, y);
        // A negative keep counts as 0.
        if (k < 1) after.At(x, y) = Mix(b->At(x, y), after.At(x, y), std::max(0.0, k));
      }
    after.Write();
  }
}

}  // namespace

void Masked(HDC dc, const RECT& area, const std::function<void()>& draw, const std::function<double(int, int)>& keep) {
  MaskedAreas(dc, {area}, draw, keep);
}

void InsideCorners(HDC dc, const RoundBox& box, const std::function<void()>& draw) {
  // Only the corner rectangles are masked. Anything drawn beyond the box's straight edges stays as
  // drawn.
  if (!box.Rounded()) return draw();
  std::vector<RECT> corners;
  const double l[4] = {box.left, box.right - box.rx[1], box.right - box.rx[2], box.left};
  const double t[4] = {box.top, box.top, box.bottom - box.ry[2], box.bottom - box.ry[3]};
  // There is one rectangle per rounded corner, rounded outwards to whole pixels.
  for (int i = 0; i < 4; ++i)
    if (box.rx[i] > 0)
      corners.push_back(RECT{static_cast<int>(std::floor(l[i])), static_cast<int>(std::floor(t[i])),
                             static_cast<int>(std::ceil(l[i] + box.rx[i])), static_cast<int>(std::ceil(t[i] + box.ry[i]))});
  // keep is the box's own cover, so inside a corner the drawing stays only within the curve and
  // fades out over the pixels the curve crosses.
  MaskedAreas(dc, corners, draw, [&](int x, int y) { return box.Cover(x, y); });
}

// ------------------------------------------------------------- borders

namespace {

// Indexes sides_ and width_ as top, right, bottom, left. Corner indices run top left, top right,
// bottom right, bottom left.
enum Side { kTop, kRight, kBottom, kLeft };

bool Shown(const litehtml::border& b) {
  return b.width > 0 && b.style != litehtml::border_style_none && b.style != litehtml::border_style_hidden &&
         b.color.alpha > 0;
}

// The shades of inset, outset, groove and ridge borders: darker on one
// side, lighter on the other. Black is first lightened so both show.
litehtml::web_color Shade(litehtml::web_color c, bool dark) {
  const auto scaled = [&](double m) {
    const auto ch = [m](litehtml::byte v) { return static_cast<litehtml::byte>(std::clamp(v * m, 0.0, 255.0)); };
    return litehtml::web_color(ch(c.red), ch(c.green), ch(c.blue), c.alpha);
  };
  // Scaling leaves black at 0, so it is replaced by grey 0x54. The dark shade is that grey, and
  // the light one doubles it to 0xA8.
  if (c.red == 0 && c.green == 0 && c.blue == 0) {
    c = litehtml::web_color(0x54, 0x54, 0x54, c.alpha);
    return dark ? c : scaled(2);
  }
  // v is the brightest channel as a share of 255. The dark shade scales so that v drops by 0.33,
  // and the light one so that it rises by 0.33, capped at 1. Example: (200, 100, 0) gives dark
  // (115, 57, 0) and light (255, 127, 0).
  const double v = std::max({c.red, c.green, c.blue}) / 255.0;
  return scaled(dark ? std::max(0.0, (v - 0.33) / v) : std::min(1.0, v + 0.33) / v);
}

class BorderPainter {
 public:
  // sides_ points into the borders passed in, so the painter must not outlive them. width_ holds
  // the width of shown sides only and 0 for the others.
  BorderPainter(const litehtml::borders& b, const litehtml::position& pos)
      : sides_{&b.top, &b.right, &b.bottom, &b.left}, outer_(RoundBox::Of(pos, b.radius)) {
    for (int i = 0; i < 4; ++i) width_[i] = Shown(*sides_[i]) ? sides_[i]->width : 0;
    // The inner edge follows every side's width, shown or not.
    inner_ = outer_.Inset(b.left.width, b.top.width, b.right.width, b.bottom.width);
  }

  // Borders a plain fill draws as well: square, opaque, solid (or inset and
  // outset one pixel wide, where no corner is split).
  bool Plain() const {
    if (outer_.Rounded()) return false;
    for (int i = 0; i < 4; ++i) {
      if (!width_[i]) continue;
      const auto style = sides_[i]->style;
      // An inset or outset side one pixel wide has one colour along its whole length, so a solid
      // fill draws it exactly.
      const bool shaded = (style == litehtml::border_style_inset || style == litehtml::border_style_outset) && width_[i] == 1;
      if ((style != litehtml::border_style_solid && !shaded) || SeeThrough(sides_[i]->color)) return false;
    }
    return true;
  }

  // The colour of a side drawn in one colour.
  litehtml::web_color ColorOf(int side) const {
    const auto& b = *sides_[side];
    if (b.style != litehtml::border_style_inset && b.style != litehtml::border_style_outset) return b.color;
    // dark is true for the top and left of an inset border, and for the bottom and right of an
    // outset one. Example: an inset top side gives true == true, which is dark.
    return Shade(b.color, (side == kTop || side == kLeft) == (b.style == litehtml::border_style_inset));
  }

  void Draw(HDC dc) const {
    // outer_ comes from the integer position, so these casts lose nothing.
    const RECT box{static_cast<int>(outer_.left), static_cast<int>(outer_.top), static_cast<int>(outer_.right),
                   static_cast<int>(outer_.bottom)};
    if (Plain()) {
      const auto fill = [&](int side, RECT r) {
        if (width_[side]) FillOpaque(dc, r, ColorOf(side));
      };
      // The fills overlap at the corners and are opaque, so the one drawn last wins: left and
      // right own the corner squares.
      fill(kTop, {box.left, box.top, box.right, box.top + width_[kTop]});
      fill(kBottom, {box.left, box.bottom - width_[kBottom], box.right, box.bottom});
      fill(kLeft, {box.left, box.top, box.left + width_[kLeft], box.bottom});
      fill(kRight, {box.right - width_[kRight], box.top, box.right, box.bottom});
      return;
    }
    // Four bands around the box's middle, each as deep as its border and the corners' curves.
    const auto depth = [&](int side, int a, int b) {
      const double* r = side == kTop || side == kBottom ? outer_.ry : outer_.rx;
      const double* ri = side == kTop || side == kBottom ? inner_.ry : inner_.rx;
      return static_cast<int>(std::ceil(std::max({r[a], r[b], sides_[side]->width + std::max(ri[a], ri[b])})));
    };
    // Clamping keeps the bands inside the box and never inverted, even when the depths exceed the
    // box.
    const int top = std::min(box.bottom, box.top + depth(kTop, 0, 1));
    const int bottom = std::max(top, box.bottom - depth(kBottom, 2, 3));
    const int left = std::min(box.right, box.left + depth(kLeft, 0, 3));
    const int right = std::max(left, box.right - depth(kRight, 1, 2));
    // Top and bottom span the full width and the side bands run between them, so no pixel is
    // painted twice.
    for (const RECT& band : {RECT{box.left, box.top, box.right, top}, RECT{box.left, bottom, box.right, box.bottom},
                             RECT{box.left, top, left, bottom}, RECT{right, top, box.right, bottom}}) {
      if (IsEmpty(band)) continue;
      Pixels px(dc, band);
      if (px.Empty()) continue;
      const RECT& a = px.Area();
      for (int y = a.top; y < a.bottom; ++y)
        for (int x = a.left; x < a.right; ++x) {
          Premul c;
          // A pixel is sampled on the grid when a curve of either edge crosses it, and always when
          // round dots are drawn, whose edges Plain does not see.
          Sample(x, y, outer_.Plain(x, y) && inner_.Plain(x, y) && !RoundDots(), [&](double sx, double sy, double s) {
            Paint(sx, sy, s, c);
          });
          // Pixels no border reaches are left with their exact old value.
          if (c.a > 0) px.At(x, y) = Over(px.At(x, y), c);
        }
      px.Write();
    }
  }

 private:
  bool RoundDots() const {
    for (int i = 0; i < 4; ++i)
      if (width_[i] >= 3 && sides_[i]->style == litehtml::border_style_dotted) return true;
    return false;
  }

  // The side a point of the ring belongs to: corners are split along the
  // line from the outer corner to where the inner curve begins.
  int SideAt(double x, double y) const {
    // Picks the corner by the box's midpoint. ox and oy are the distance from the outer corner,
    // and ix and iy the offset from it to where the inner curve begins. Example: left width 10 and
    // top width 5 give ix = 10 and iy = 5. At ox = 4, oy = 3 the test 30 < 20 fails, so the point
    // is left. At ox = 8, oy = 3 the test 30 < 40 holds, so it is top.
    const bool west = x < (outer_.left + outer_.right) / 2, north = y < (outer_.top + outer_.bottom) / 2;
    const int corner = north ? (west ? 0 : 1) : (west ? 3 : 2);
    const double ox = west ? x - outer_.left : outer_.right - x, oy = north ? y - outer_.top : outer_.bottom - y;
    const double ix = west ? inner_.left + inner_.rx[corner] - outer_.left : outer_.right - (inner_.right - inner_.rx[corner]);
    const double iy = north ? inner_.top + inner_.ry[corner] - outer_.top : outer_.bottom - (inner_.bottom - inner_.ry[corner]);
    const bool horizontal = oy * ix < ox * iy;
    if (horizontal) return north ? kTop : kBottom;
    return west ? kLeft : kRight;
  }

  // Handles one sample point. Only points between the outer and inner edges add colour.
  void Paint(double x, double y, double share, Premul& c) const {
    if (!outer_.Contains(x, y) || inner_.Contains(x, y)) return;
    const int side = SideAt(x, y);
    const double w = width_[side];
    // A side that is not shown adds nothing, even in its half of a corner.
    if (w <= 0) return;
    const bool across = side == kTop || side == kBottom;
    const double along = across ? x - outer_.left : y - outer_.top;
    const double length = across ? outer_.right - outer_.left : outer_.bottom - outer_.top;
    const double depth = side == kTop ? y - outer_.top
                         : side == kBottom ? outer_.bottom - y
                         : side == kLeft ? x - outer_.left
                                         : outer_.right - x;  // from the outer edge inwards
    const auto& b = *sides_[side];
    litehtml::web_color color = b.color;
    const bool topLeft = side == kTop || side == kLeft;
    switch (b.style) {
      case litehtml::border_style_dotted: {
        // Dots as long as the border is wide, as many as fit with a gap as long.
        const double n = std::max(1.0, std::round(length / (2 * w)));
        const double spacing = length / n;
        const double centre = (std::floor(along / spacing) + 0.5) * spacing;
        const double du = along - centre, dv = depth - w / 2;
        // Dots at least 3 wide are round, with a circle of diameter w centred mid-depth. Thinner
        // dots are squares and test only the distance along the side.
        if (w >= 3 ? du * du + dv * dv > w * w / 4 : std::abs(du) > w / 2) return;
        break;
      }
      case litehtml::border_style_dashed: {
        // Thin dashes three widths long with gaps of two, thick ones two with
        // gaps of one; the gaps stretched so that both ends are whole dashes.
        const double dash = w < 3 ? 3 * w : 2 * w, gap = w < 3 ? 2 * w : w;
        // Example: length 100 and width 2 give dash 6, gap 4, n = round(104/10) = 10 and period ≈
        // 10.44, so the last dash ends exactly at 100. With n = 1 the period exceeds the length
        // and only the first dash is drawn.
        const double n = std::max(1.0, std::round((length + gap) / (dash + gap)));
        const double period = n > 1 ? (length - dash) / (n - 1) : length + 1;
        if (std::fmod(along, period) >= dash) return;
        break;
      }
      case litehtml::border_style_double:
        // Example: width 9 draws depths 0..3 and 6..9 and leaves the middle third blank.
        if (depth >= std::round(w / 3) && depth < w - std::round(w / 3)) return;
        break;
      case litehtml::border_style_inset:
      case litehtml::border_style_outset:
        color = ColorOf(side);
        break;
      case litehtml::border_style_groove:
      case litehtml::border_style_ridge:
        // A groove's outer half is dark on the top and left and light on the bottom and right, and
        // its inner half the other way round. A ridge is the reverse.
        color = Shade(color, (depth < w / 2) == (topLeft == (b.style == litehtml::border_style_groove)));
        break;
      default: break;
    }
    c.Add(color, share);
  }

  const litehtml::border* sides_[4];
  int width_[4] = {};
  RoundBox outer_, inner_;
};

}  // namespace

void DrawBorders(HDC dc, const litehtml::borders& borders, const litehtml::position& pos) {
  // A box with no area draws nothing.
  if (pos.width <= 0 || pos.height <= 0) return;
  BorderPainter(borders, pos).Draw(dc);
}

}  // namespace browser
