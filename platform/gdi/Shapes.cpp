// Lines, polygons, rectangles, ellipses, brush fills and single pixels.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Painter.h"
#include "platform/gdi/SpanSet.h"

namespace gdi {

namespace {

// Dash patterns of thin styled pens: alternating on and off lengths.
const std::vector<int>& DashPattern(UINT style) {
  // An empty pattern means solid: DashOn then returns true for every pixel. Lengths count pixels
  // along the major axis.
  static const std::vector<int> solid;
  static const std::vector<int> dash{18, 6};
  static const std::vector<int> dot{3, 3};
  static const std::vector<int> dashDot{9, 6, 3, 6};
  static const std::vector<int> dashDotDot{9, 3, 3, 3, 3, 3};
  switch (style) {
    case PS_DASH: return dash;
    case PS_DOT: return dot;
    case PS_DASHDOT: return dashDot;
    case PS_DASHDOTDOT: return dashDotDot;
    default: return solid;
  }
}

bool DashOn(const std::vector<int>& pattern, int64_t k) {
  if (pattern.empty()) return true;
  int period = 0;
  for (int v : pattern) period += v;
  // Steps are reduced modulo the pattern's period and walked through its lengths, even entries
  // being on. For dashDot (period 24), k=45 gives pos 21, which passes 9, 6 and 3 and lands in the
  // fourth entry, so that step is off.
  int pos = static_cast<int>(k % period);
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pos < pattern[i]) return i % 2 == 0;
    pos -= pattern[i];
  }
  return true;
}

// What the current pen draws with, in device pixels.
struct PenInfo {
  bool visible = false;
  int width = 1;
  UINT style = PS_SOLID;
  Ink ink;
  Ink gapInk;  // None unless opaque background fills the gaps
};

PenInfo CurrentPen(const DeviceContext& dc) {
  PenInfo p;
  const auto& pen = dc.State().pen.object;
  // A missing pen or PS_NULL leaves the pen invisible, and every drawing call then skips its
  // outline.
  if (!pen || pen->log.lopnStyle == PS_NULL) return p;
  p.visible = true;
  p.style = pen->log.lopnStyle;
  const int w = pen->log.lopnWidth.x;
  // Wider than any surface is as good as the widest surface.
  const double dw = w <= 1 ? 1.0 : std::min(w * std::fabs(dc.ScaleX()), double{Surface::kMaxSide} * 2);
  p.width = std::max(1, static_cast<int>(std::lround(dw)));
  p.ink = Ink::Color(RgbFromColorRef(pen->log.lopnColor & 0xFFFFFF));
  if (dc.State().bkMode == OPAQUE) p.gapInk = Ink::Color(RgbFromColorRef(dc.State().bkColor));
  return p;
}

// Calls plot(k, x, y) for the pixels of the line from a to b that can fall
// inside reach; k counts from the start so that dash patterns stay put.
template <class F>
void LinePixels(POINT a, POINT b, bool includeEnd, const RECT& reach, F&& plot) {
  // Differences are taken in 64 bits, since two far-apart int coordinates can overflow an int.
  const int64_t dx = int64_t{b.x} - a.x, dy = int64_t{b.y} - a.y;
  const int64_t adx = std::llabs(dx), ady = std::llabs(dy);
  const int64_t n = std::max(adx, ady);
  // Without the end pixel, a segment whose two points coincide has last = -1 and draws nothing.
  const int64_t last = includeEnd ? n : n - 1;
  if (last < 0) return;
  // One pixel is drawn per step along the axis with the larger change, and ties go to x.
  const bool xMajor = adx >= ady;
  const int sMajor = (xMajor ? dx : dy) < 0 ? -1 : 1;
  const int sMinor = (xMajor ? dy : dx) < 0 ? -1 : 1;
  const int64_t major0 = xMajor ? a.x : a.y;
  const int64_t minor0 = xMajor ? a.y : a.x;
  const int64_t lo = xMajor ? reach.left : reach.top;
  const int64_t hi = xMajor ? reach.right : reach.bottom;
  // Steps whose major coordinate lies in [lo, hi).
  int64_t k0, k1;
  // Only the steps whose major coordinate falls in reach are visited, so long lines mostly off the
  // surface cost little. For a.x=-1000, b.x=50 and reach [0,100), k runs from 1000 to 1050.
  if (sMajor > 0) {
    k0 = lo - major0;
    k1 = hi - 1 - major0;
  } else {
    k0 = major0 - (hi - 1);
    k1 = major0 - lo;
  }
  k0 = std::max<int64_t>(k0, 0);
  k1 = std::min<int64_t>(k1, last);
  const int64_t minorLen = xMajor ? ady : adx;
  for (int64_t k = k0; k <= k1; ++k) {
    const int64_t major = major0 + sMajor * k;
    // The minor offset is k*minorLen/n rounded to nearest in integers, with halves rounded away
    // from the start. For a=(0,0), b=(4,1) steps 0..4 give minor 0,0,1,1,1. The n==0 case avoids
    // dividing by zero.
    const int64_t minor = n == 0 ? minor0 : minor0 + sMinor * ((2 * k * minorLen + n) / (2 * n));
    const int64_t x = xMajor ? major : minor;
    const int64_t y = xMajor ? minor : major;
    // k counts from the line's start, not from k0, so clipping does not shift the dash phase.
    plot(k, static_cast<int>(x), static_cast<int>(y));
  }
}

// Pixels [p - (w - 1) / 2, p + w / 2] of a wide pen centred on p.
inline int StampLo(int p, int w) { return p - (w - 1) / 2; }
// Exclusive end of the stamp. For w=4 and p=10, StampLo gives 9 and StampHi gives 13, so pixels
// 9..12: an even width puts its extra pixel on the high side.
inline int StampHi(int p, int w) { return p + w / 2 + 1; }

// Calls emit(y, x0, x1) for the pixel runs of polygons whose centres lie
// inside under the fill rule, for the rows and columns of reach only.
template <class F>
void ScanPolygons(const std::vector<std::vector<POINT>>& polys, int mode, const RECT& reach, F&& emit) {
  struct Edge {
    double x0, y0, x1, y1;
    int dir;
  };
  std::vector<Edge> edges;
  double ymin = 1e300, ymax = -1e300;
  for (const auto& poly : polys) {
    for (size_t i = 0; i < poly.size(); ++i) {
      const POINT a = poly[i], b = poly[(i + 1) % poly.size()];
      if (a.y == b.y) continue;
      // dir is +1 for edges going down and -1 for edges going up; it feeds the winding count.
      // Level edges are skipped because they never cross a row's centre.
      edges.push_back(Edge{double(a.x), double(a.y), double(b.x), double(b.y), b.y > a.y ? 1 : -1});
      ymin = std::min({ymin, double(a.y), double(b.y)});
      ymax = std::max({ymax, double(a.y), double(b.y)});
    }
  }
  if (edges.empty()) return;
  // Rows run only over the polygons' vertical extent that lies inside reach.
  const int yStart = static_cast<int>(std::max<double>(std::floor(ymin), reach.top));
  const int yEnd = static_cast<int>(std::min<double>(std::ceil(ymax), reach.bottom));
  std::vector<std::pair<double, int>> xs;
  for (int y = yStart; y < yEnd; ++y) {
    const double yc = y + 0.5;
    xs.clear();
    for (const auto& e : edges) {
      const double lo = std::min(e.y0, e.y1), hi = std::max(e.y0, e.y1);
      // The half-open test counts a vertex shared by two edges once, so a row through it does not
      // get a doubled crossing.
      if (yc < lo || yc >= hi) continue;
      xs.emplace_back(e.x0 + (yc - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0), e.dir);
    }
    std::sort(xs.begin(), xs.end());
    int winding = 0;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
      // WINDING sums edge directions; ALTERNATE counts crossings and tests for odd.
      winding += mode == WINDING ? xs[i].second : 1;
      const bool inside = mode == WINDING ? winding != 0 : (winding % 2) != 0;
      if (!inside) continue;
      // Crossings are clamped to one pixel beyond reach so that huge coordinates still fit the int
      // casts below.
      const double xa = std::max<double>(xs[i].first, reach.left - 1);
      const double xb = std::min<double>(xs[i + 1].first, reach.right + 1);
      if (xa >= xb) continue;
      // ceil(x - 0.5) is the first pixel whose centre lies at or right of a crossing. Crossings
      // 2.3 and 5.5 give pixels 2..4: centre 5.5 sits on the right crossing and is left out.
      emit(y, static_cast<int>(std::ceil(xa - 0.5)), static_cast<int>(std::ceil(xb - 0.5)));
    }
  }
}

// Convex hull of points (monotone chain), counter-clockwise.
std::vector<POINT> Hull(std::vector<POINT> p) {
  // Points are sorted by x and then y; the lower chain is built left to right and the upper chain
  // right to left. Because cross <= 0 pops, collinear points are dropped as well.
  std::sort(p.begin(), p.end(), [](POINT a, POINT b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
  auto cross = [](POINT o, POINT a, POINT b) {
    return (int64_t{a.x} - o.x) * (int64_t{b.y} - o.y) - (int64_t{a.y} - o.y) * (int64_t{b.x} - o.x);
  };
  // 2n slots bound both chains together.
  std::vector<POINT> h(2 * p.size());
  size_t k = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
    h[k++] = p[i];
  }
  for (size_t i = p.size() - 1, t = k + 1; i-- > 0;) {
    while (k >= t && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
    h[k++] = p[i];
  }
  // The last point pushed repeats the first, so it is cut off.
  h.resize(k > 0 ? k - 1 : 0);
  return h;
}

// A wide segment covers the squares of the pen at every pixel along it: the
// convex hull of the squares at both ends.
void AddWideLine(SpanSet& set, POINT a, POINT b, int w, const RECT& reach) {
  // Each end contributes the four corners of its pen square, with the right and bottom corners
  // exclusive via StampHi.
  std::vector<POINT> corners;
  for (POINT p : {a, b}) {
    const int l = StampLo(p.x, w), r = StampHi(p.x, w), t = StampLo(p.y, w), bt = StampHi(p.y, w);
    corners.insert(corners.end(), {POINT{l, t}, POINT{r, t}, POINT{r, bt}, POINT{l, bt}});
  }
  // Spans go into the shared SpanSet, so pixels where neighbouring segments overlap are painted
  // once.
  ScanPolygons({Hull(std::move(corners))}, ALTERNATE, reach,
               [&](int y, int x0, int x1) { set.Add(y, x0, x1); });
}

// Draws a chain of segments with the current pen; a closed chain returns to
// its first point.
void StrokePath(DeviceContext& dc, const std::vector<POINT>& pts, bool closed, bool includeLastPixel) {
  if (pts.empty()) return;
  const PenInfo pen = CurrentPen(dc);
  if (!pen.visible) return;
  Painter painter(dc, dc.State().rop2);
  if (!painter.Valid()) return;
  // A closed chain adds the segment from the last point back to the first; an open chain of one
  // point has no segments.
  const size_t segments = closed ? pts.size() : pts.size() - 1;
  const RECT reach = painter.Reach(1);
  // Wide pens are always drawn solid: the style's dashes and gapInk apply only to one-pixel pens.
  if (pen.width > 1) {
    SpanSet set;
    for (size_t i = 0; i < segments; ++i) AddWideLine(set, pts[i], pts[(i + 1) % pts.size()], pen.width, reach);
    set.Paint(painter, pen.ink);
    return;
  }
  const auto& dashes = DashPattern(pen.style);
  for (size_t i = 0; i < segments; ++i) {
    // Only the chain's final segment may include its end pixel. Inner segments leave out the point
    // that starts the next segment, so each joint is drawn once, which keeps XOR drawing from
    // erasing it.
    const bool end = includeLastPixel && i + 1 == segments;
    const POINT a = pts[i], b = pts[(i + 1) % pts.size()];
    if (dashes.empty() && a.y == b.y && a.x != b.x) {
      // A solid level segment is one run: the same pixels as below.
      const int64_t last = std::llabs(int64_t{b.x} - a.x) - (end ? 0 : 1);
      const int64_t x0 = b.x > a.x ? a.x : a.x - last, x1 = b.x > a.x ? a.x + last : a.x;
      const int64_t from = std::max<int64_t>(x0, reach.left), to = std::min<int64_t>(x1 + 1, reach.right);
      if (from < to) painter.Run(a.y, static_cast<int>(from), static_cast<int>(to), pen.ink);
      continue;
    }
    // k restarts at 0 on each segment, so the dash pattern restarts at every vertex.
    LinePixels(a, b, end, reach, [&](int64_t k, int x, int y) {
      if (DashOn(dashes, k)) {
        painter.Pixel(x, y, pen.ink);
      } else {
        painter.Pixel(x, y, pen.gapInk);
      }
    });
  }
}

std::vector<POINT> ToDevice(const DeviceContext& dc, const POINT* pts, int count) {
  std::vector<POINT> out;
  out.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) out.push_back(dc.ToDevice(pts[i]));
  return out;
}

// Fills the rows of box [l, r) x [t, b) minus hole [hl, hr) x [ht, hb).
void FillRing(Painter& painter, const Ink& ink, const RECT& box, const RECT& hole) {
  const RECT reach = painter.Reach(0);
  // Only rows inside reach are visited. A row crossing the hole gets two runs, whose ends are kept
  // within box by max and min.
  const int y0 = std::max(box.top, reach.top), y1 = std::min(box.bottom, reach.bottom);
  const bool holeEmpty = hole.right <= hole.left || hole.bottom <= hole.top;
  for (int y = y0; y < y1; ++y) {
    if (holeEmpty || y < hole.top || y >= hole.bottom) {
      painter.Run(y, box.left, box.right, ink);
    } else {
      painter.Run(y, box.left, std::max(box.left, hole.left), ink);
      painter.Run(y, std::min(box.right, hole.right), box.right, ink);
    }
  }
}

// The pixel run of an ellipse inscribed in box on row y, or false.
bool EllipseRow(const RECT& box, int y, int* x0, int* x1) {
  // Semi-axes come from the box. A row is sampled at its centre y + 0.5, and the run holds the
  // pixels whose centres fall inside. For box {0,0,10,10}, row 0 has dy = -0.9 and half = 2.18,
  // giving pixels 3..6.
  const double a = (box.right - box.left) / 2.0, b = (box.bottom - box.top) / 2.0;
  if (a <= 0 || b <= 0) return false;
  const double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
  const double dy = (y + 0.5 - cy) / b;
  if (std::fabs(dy) > 1) return false;
  const double half = a * std::sqrt(1 - dy * dy);
  *x0 = static_cast<int>(std::ceil(cx - half - 0.5));
  *x1 = static_cast<int>(std::floor(cx + half - 0.5)) + 1;
  return *x0 < *x1;
}

Ink CurrentBrushInk(const DeviceContext& dc) { return BrushInk(dc, dc.State().brush.object.get()); }

// Brushes passed by handle, including the (COLOR_x + 1) shorthand.
std::shared_ptr<BrushObject> ResolveBrush(HBRUSH brush) {
  // Handles 1 to COLOR_COUNT stand for a system colour index plus one: handle 6 gives
  // GetSysColorBrush(5).
  if (brush >= 1 && brush <= static_cast<HBRUSH>(COLOR_COUNT)) brush = GetSysColorBrush(static_cast<int>(brush) - 1);
  return ObjectTable::Instance().Get<BrushObject>(brush);
}

bool ValidCount(const POINT* pts, int count, int min) { return pts && count >= min; }

}  // namespace

BOOL MoveToEx(HDC h, int x, int y, POINT* old) {
  auto dc = LookupDC(h);
  if (!dc) return FALSE;
  // Both the old and the new position are kept in logical coordinates; nothing is drawn.
  if (old) *old = dc->State().position;
  dc->State().position = POINT{x, y};
  return TRUE;
}

BOOL GetCurrentPositionEx(HDC h, POINT* out) {
  auto dc = LookupDC(h);
  if (!dc || !out) return FALSE;
  *out = dc->State().position;
  return TRUE;
}

BOOL DrawLineTo(HDC h, int x, int y, EndPoint end) {
  auto dc = LookupDC(h);
  if (!dc) return FALSE;
  const POINT from = dc->State().position;
  // Both ends are mapped to device space when drawing, so a change of mapping between MoveToEx and
  // LineTo applies to the stored start as well.
  StrokePath(*dc, {dc->ToDevice(from), dc->ToDevice(POINT{x, y})}, false, end == EndPoint::Include);
  dc->State().position = POINT{x, y};
  return TRUE;
}

// Leaving out the end pixel lets chained LineTo calls draw each joint once.
BOOL LineTo(HDC h, int x, int y) { return DrawLineTo(h, x, y, EndPoint::Exclude); }

BOOL Polyline(HDC h, const POINT* points, int count) {
  auto dc = LookupDC(h);
  if (!dc || !ValidCount(points, count, 2)) return FALSE;
  StrokePath(*dc, ToDevice(*dc, points, count), false, false);
  return TRUE;
}

BOOL Polygon(HDC h, const POINT* points, int count) {
  const int counts[1] = {count};
  return PolyPolygon(h, points, counts, 1);
}

BOOL PolyPolygon(HDC h, const POINT* points, const int* counts, int polygons) {
  auto dc = LookupDC(h);
  if (!dc || !points || !counts || polygons <= 0) return FALSE;
  std::vector<std::vector<POINT>> polys;
  int offset = 0;
  for (int i = 0; i < polygons; ++i) {
    // A polygon of fewer than two points fails the whole call before anything is drawn. The
    // polygons take their points one after another from points.
    if (counts[i] < 2) return FALSE;
    polys.push_back(ToDevice(*dc, points + offset, counts[i]));
    offset += counts[i];
  }
  {
    // The block ends the fill's Painter before StrokePath makes its own, so the outlines go on top
    // of the fill.
    Painter painter(*dc, dc->State().rop2);
    const Ink brush = CurrentBrushInk(*dc);
    ScanPolygons(polys, dc->State().polyFillMode, painter.Reach(0),
                 [&](int y, int x0, int x1) { painter.Run(y, x0, x1, brush); });
  }
  // Closed outlines without a last pixel: the final segment's end is the first point, which is
  // already drawn.
  for (const auto& p : polys) StrokePath(*dc, p, true, false);
  return TRUE;
}

BOOL Rectangle(HDC h, int left, int top, int right, int bottom) {
  auto dc = LookupDC(h);
  if (!dc) return FALSE;
  const RECT r = dc->RectToDevice(RECT{left, top, right, bottom});
  const PenInfo pen = CurrentPen(*dc);
  const Ink brush = CurrentBrushInk(*dc);
  Painter painter(*dc, dc->State().rop2);
  if (!pen.visible) {
    // Without a pen the interior reaches one pixel less to the right and bottom.
    painter.Box(RECT{r.left, r.top, r.right - 1, r.bottom - 1}, brush);
    return TRUE;
  }
  const int w = pen.width;
  const bool inside = pen.style == PS_INSIDEFRAME;
  // A centred pen is stamped on the corner pixels, right - 1 and bottom - 1. For r={0,0,10,10} and
  // w=3, outer is {-1,-1,11,11} and the hole is {2,2,8,8}. PS_INSIDEFRAME keeps the frame within r
  // and insets the hole by w.
  const RECT outer = inside ? r : RECT{StampLo(r.left, w), StampLo(r.top, w), StampHi(r.right - 1, w),
                                       StampHi(r.bottom - 1, w)};
  const RECT hole = inside ? RECT{r.left + w, r.top + w, r.right - w, r.bottom - w}
                           : RECT{StampHi(r.left, w), StampHi(r.top, w), StampLo(r.right - 1, w),
                                  StampLo(r.bottom - 1, w)};
  // When the pen covers the whole rectangle the hole is empty, and no interior is filled.
  if (hole.right > hole.left && hole.bottom > hole.top) painter.Box(hole, brush);
  // Thin dashed or dotted frames go through StrokePath so the dashes show. Done ends this Painter
  // before StrokePath makes another.
  if (w == 1 && pen.style != PS_SOLID && pen.style != PS_INSIDEFRAME) {
    painter.Done();
    const std::vector<POINT> corners{{r.left, r.top}, {r.right - 1, r.top}, {r.right - 1, r.bottom - 1},
                                     {r.left, r.bottom - 1}};
    StrokePath(*dc, corners, true, false);
    return TRUE;
  }
  // Solid and wide pens draw the frame as a filled ring in the pen's ink, which can never overlap
  // the interior.
  FillRing(painter, pen.ink, outer, hole);
  return TRUE;
}

BOOL Ellipse(HDC h, int left, int top, int right, int bottom) {
  auto dc = LookupDC(h);
  if (!dc) return FALSE;
  RECT r = dc->RectToDevice(RECT{left, top, right, bottom});
  const PenInfo pen = CurrentPen(*dc);
  const Ink brush = CurrentBrushInk(*dc);
  Painter painter(*dc, dc->State().rop2);
  if (!pen.visible) {
    // As with Rectangle, an ellipse without a pen reaches one pixel less to the right and bottom.
    r.right -= 1;
    r.bottom -= 1;
  }
  const int w = pen.visible ? pen.width : 0;
  const RECT inner{r.left + w, r.top + w, r.right - w, r.bottom - w};
  const RECT reach = painter.Reach(0);
  const int y0 = std::max(r.top, reach.top), y1 = std::min(r.bottom, reach.bottom);
  for (int y = y0; y < y1; ++y) {
    int ox0, ox1, ix0, ix1;
    if (!EllipseRow(r, y, &ox0, &ox1)) continue;
    // Without a pen the inner run is the outer one, so the whole row takes the brush.
    const bool hasInner = w > 0 ? EllipseRow(inner, y, &ix0, &ix1) : (ix0 = ox0, ix1 = ox1, true);
    if (hasInner) painter.Run(y, ix0, ix1, brush);
    if (w == 0) continue;
    // In the top and bottom bands, where the inner ellipse has no run, the whole row is pen.
    if (!hasInner) {
      painter.Run(y, ox0, ox1, pen.ink);
    } else {
      painter.Run(y, ox0, ix0, pen.ink);
      painter.Run(y, ix1, ox1, pen.ink);
    }
  }
  return TRUE;
}

int FillRect(HDC h, const RECT* rect, HBRUSH brush) {
  auto dc = LookupDC(h);
  auto b = ResolveBrush(brush);
  // Returns 1 on success and 0 when the DC, the rectangle or the brush cannot be had.
  if (!dc || !rect || !b) return 0;
  Painter painter(*dc, 0);
  painter.Box(dc->RectToDevice(*rect), BrushInk(*dc, b.get()));
  return 1;
}

int FrameRect(HDC h, const RECT* rect, HBRUSH brush) {
  auto dc = LookupDC(h);
  auto b = ResolveBrush(brush);
  if (!dc || !rect || !b) return 0;
  const RECT r = dc->RectToDevice(*rect);
  // An empty rectangle counts as success, with nothing drawn.
  if (r.right <= r.left || r.bottom <= r.top) return 1;
  Painter painter(*dc, 0);
  // A one-pixel frame; a rectangle one pixel wide or high has an empty hole and is filled whole.
  FillRing(painter, BrushInk(*dc, b.get()), r, RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1});
  return 1;
}

BOOL InvertRect(HDC h, const RECT* rect) {
  auto dc = LookupDC(h);
  if (!dc || !rect) return FALSE;
  Painter painter(*dc, R2_NOT);
  // R2_NOT inverts the destination whatever the ink, so the colour here has no effect.
  painter.Box(dc->RectToDevice(*rect), Ink::Color(0));
  return TRUE;
}

BOOL DrawFocusRect(HDC h, const RECT* rect) {
  auto dc = LookupDC(h);
  if (!dc || !rect) return FALSE;
  const RECT r = dc->RectToDevice(*rect);
  if (r.right - r.left < 1 || r.bottom - r.top < 1) return TRUE;
  Painter painter(*dc, R2_NOT);
  const auto dot = [&](int x, int y) {
    // A checkerboard keyed to the top-left corner, which is always drawn. Each dot is inverted
    // once, so drawing the same rectangle again restores the pixels.
    if (((x - r.left) + (y - r.top)) % 2 == 0) painter.Box(RECT{x, y, x + 1, y + 1}, Ink::Color(0));
  };
  for (int x = r.left; x < r.right; ++x) {
    dot(x, r.top);
    // A one-row rectangle does not draw its row twice; two inversions would cancel out.
    if (r.bottom - 1 > r.top) dot(x, r.bottom - 1);
  }
  // Corners come from the row loops, so the column loop skips the top and bottom rows.
  for (int y = r.top + 1; y < r.bottom - 1; ++y) {
    dot(r.left, y);
    if (r.right - 1 > r.left) dot(r.right - 1, y);
  }
  return TRUE;
}

COLORREF SetPixel(HDC h, int x, int y, COLORREF color) {
  auto dc = LookupDC(h);
  if (!dc) return CLR_INVALID;
  Painter painter(*dc, 0);
  const POINT d = dc->ToDevice(POINT{x, y});
  const POINT o = painter.Origin();
  // The clip is tested in surface coordinates (device point plus origin). A point outside it draws
  // nothing and returns CLR_INVALID.
  if (!painter.Valid() || !painter.Clip().Contains(d.x + o.x, d.y + o.y)) return CLR_INVALID;
  painter.Pixel(d.x, d.y, Ink::Color(RgbFromColorRef(color & 0xFFFFFF)));
  return color & 0xFFFFFF;
}

// TRUE exactly when SetPixel drew.
BOOL SetPixelV(HDC h, int x, int y, COLORREF color) { return SetPixel(h, x, y, color) != CLR_INVALID; }

COLORREF GetPixel(HDC h, int x, int y) {
  auto dc = LookupDC(h);
  if (!dc) return CLR_INVALID;
  const Surface* s = dc->Target();
  const POINT d = dc->ToDevice(POINT{x, y});
  const POINT o = dc->Origin();
  // With no target surface, or with the point outside the effective clip, the result is
  // CLR_INVALID.
  if (!s || !dc->EffectiveClip().Contains(d.x + o.x, d.y + o.y)) return CLR_INVALID;
  return s->GetPixel(d.x + o.x, d.y + o.y);
}

}  // namespace gdi
