/*
 * Draws CSS linear gradients into memory bitmaps and copies them onto a device context. LineOf
 * turns a gradient's direction and the box size into a unit direction and a line length.
 * LayOutStops places the stops along that length in pixels, with premultiplied colours. Paint
 * projects each pixel centre onto the line and asks ColorAt for its colour. DrawLinearGradient
 * runs that path for one area at a time, while GradientPainter caches parsed gradients by their
 * text and, for opaque boxes within a pixel budget, keeps a whole painted box to copy parts from.
 */
#include "platform/browser/GradientPainter.h"

#include "platform/browser/MemoryCanvas.h"

#include <algorithm>
#include <cmath>

namespace browser {

namespace {

// Colour channels already multiplied by alpha: r, g and b in 0-255 and a in 0-1.
struct Premul {
  double r, g, b, a;
};

// The colour at t; `i` is where the last search ended and moves from there
// to the first stop at or past t, so that neighbouring pixels cost little.
Premul ColorAt(const std::vector<StopRun::Stop>& s, size_t& i, double t) {
  const size_t n = s.size();
  if (t <= s[0].at) return {s[0].r, s[0].g, s[0].b, s[0].a};
  // Clamped to 1..n so that s[i - 1] is always a stop, whatever hint the caller passes.
  i = std::clamp<size_t>(i, 1, n);
  while (i < n && s[i].at < t) ++i;
  while (i > 1 && s[i - 1].at >= t) --i;
  // Past the last stop the last colour holds.
  if (i == n) return {s[n - 1].r, s[n - 1].g, s[n - 1].b, s[n - 1].a};
  const auto &p = s[i - 1], &q = s[i];
  const double span = q.at - p.at;
  // Example: stops at 0 and 100 with t = 25 give f = 0.25; two stops at one place (span 0) give
  // the later colour, a hard edge.
  const double f = span > 0 ? (t - p.at) / span : 1;
  return {p.r + (q.r - p.r) * f, p.g + (q.g - p.g) * f, p.b + (q.b - p.b) * f, p.a + (q.a - p.a) * f};
}

// The gradient line through the box's centre: its direction and its length,
// such that the far corners take the end colours.
struct Line {
  double dx, dy, length;
};

Line LineOf(const LinearGradient& g, double bw, double bh) {
  // The default angle of pi gives dx 0 and dy 1, which is downwards.
  double dx = std::sin(g.angle), dy = -std::cos(g.angle);
  if (g.cornerX) {
    // For a corner the line is perpendicular to the diagonal joining the other two corners, so
    // those two corners get one colour; bottom right on a 200 x 100 box gives (100, 200) before
    // normalizing.
    dx = g.cornerX * bh;
    dy = g.cornerY * bw;
    const double n = std::hypot(dx, dy);
    dx /= n;
    dy /= n;
  }
  // The box's extent along the line, so the end colours reach the far corners; a rightward line on
  // a 200-pixel-wide box gives 200. It is kept at least 1.
  return {dx, dy, std::max(1.0, std::abs(bw * dx) + std::abs(bh * dy))};
}

// Paints the part `area` of the gradient over `box` into 32-bit pixels of
// `w` x `h` (`stride` pixels a row), blending over what they hold.
void Paint(const StopRun& run, const Line& line, const win32::RECT& box, const win32::RECT& area, uint32_t* px,
           size_t stride) {
  const double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
  const int w = area.right - area.left, h = area.bottom - area.top;
  const auto byte = [](double v) { return static_cast<uint32_t>(std::clamp(std::lround(v), 0L, 255L)); };
  // One hint serves the whole area, since ColorAt steps it both ways from where it last stopped.
  size_t i = 1;
  for (int y = 0; y < h; ++y) {
    // The pixel centre's distance along the line from the box centre, plus half the length so that
    // the line starts at 0; along a row it grows by dx per pixel.
    const double t0 = (area.left + 0.5 - cx) * line.dx + (area.top + y + 0.5 - cy) * line.dy + line.length / 2;
    uint32_t* row = px + static_cast<size_t>(y) * stride;
    for (int x = 0; x < w; ++x) {
      const Premul c = ColorAt(run.stops, i, t0 + x * line.dx);
      uint32_t& p = row[x];
      // Premultiplied blending: the stop colour plus the old pixel times the uncovered part; the
      // top byte is written as 0.
      const double keep = 1 - c.a;
      p = (byte(c.r + ((p >> 16) & 0xFF) * keep) << 16) | (byte(c.g + ((p >> 8) & 0xFF) * keep) << 8) |
          byte(c.b + (p & 0xFF) * keep);
    }
  }
}


}  // namespace

StopRun LayOutStops(const LinearGradient& g, double length, size_t maxStops) {
  const size_t n = g.stops.size();
  std::vector<double> at(n);
  std::vector<bool> known(n);
  for (size_t i = 0; i < n; ++i) {
    known[i] = g.stops[i].at.has_value();
    if (known[i]) at[i] = g.stops[i].percent ? *g.stops[i].at * length : *g.stops[i].at;
  }
  if (!known[0]) at[0] = 0, known[0] = true;
  // Missing ends go to 0 and the full length; at least one stop is needed to index them.
  if (!known[n - 1]) at[n - 1] = length, known[n - 1] = true;
  for (size_t i = 1; i < n; ++i)
    if (known[i]) at[i] = std::max(at[i], at[i - 1]);
  for (size_t i = 1; i < n; ++i) {
    if (known[i]) continue;
    size_t j = i;
    while (!known[j]) ++j;
    // Each run of unplaced stops is spread evenly between its placed neighbours: 0, ?, ?, 90 gives
    // 30 and 60. The last stop is always placed, so the search for j ends.
    for (size_t k = i; k < j; ++k) at[k] = at[i - 1] + (at[j] - at[i - 1]) * double(k - i + 1) / double(j - i + 1);
    i = j;
  }
  // Premultiplied, so that a transparent end fades its neighbour's colour only.
  StopRun run;
  run.stops.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const auto& c = g.stops[i].color;
    const double a = c.alpha / 255.0;
    run.stops[i] = {at[i], c.red * a, c.green * a, c.blue * a, a};
    // The run is opaque only when every stop has alpha 255.
    run.opaque = run.opaque && c.alpha == 255;
  }
  maxStops = std::max<size_t>(maxStops, 2);
  if (n <= maxStops) return run;
  // More stops than a line can show: sampled at evenly spaced points.
  const double from = at[0], to = at[n - 1];
  StopRun merged;
  merged.opaque = run.opaque;
  if (to <= from) {
    // With every stop at one place, the first and last colours keep the hard edge.
    merged.stops = {run.stops.front(), run.stops.back()};
    return merged;
  }
  size_t hint = 1;
  for (size_t k = 0; k < maxStops; ++k) {
    // maxStops points from the first position to the last: 256 points over 0..510 lie 2 pixels
    // apart.
    const double t = from + (to - from) * double(k) / double(maxStops - 1);
    const Premul c = ColorAt(run.stops, hint, t);
    merged.stops.push_back({t, c.r, c.g, c.b, c.a});
  }
  return merged;
}

void DrawLinearGradient(win32::HDC dc, const LinearGradient& g, const win32::RECT& box, const win32::RECT& area) {
  const int w = area.right - area.left, h = area.bottom - area.top;
  const double bw = box.right - box.left, bh = box.bottom - box.top;
  if (w <= 0 || h <= 0 || bw <= 0 || bh <= 0) return;
  const Line line = LineOf(g, bw, bh);
  const StopRun run = LayOutStops(g, line.length);
  MemoryCanvas canvas(w, h);
  if (!canvas.bits) return;
  // A translucent gradient blends over what the DC shows, so that is copied in first; an opaque
  // one covers each pixel fully.
  if (!run.opaque) gdi::BitBlt(canvas.dc, 0, 0, w, h, dc, area.left, area.top, gdi::SRCCOPY);
  Paint(run, line, box, area, canvas.bits, static_cast<size_t>(w));
  gdi::BitBlt(dc, area.left, area.top, w, h, canvas.dc, 0, 0, gdi::SRCCOPY);
}

// ------------------------------------------------------------- painter

struct GradientPainter::Kept {
  Kept(int w, int h) : canvas(w, h) {}
  MemoryCanvas canvas;
};

GradientPainter::~GradientPainter() = default;

void GradientPainter::Clear() {
  // kept_ keys point at parsed_ keys, so the two maps are cleared together.
  kept_.clear();
  parsed_.clear();
  keptPixels_ = 0;
}

void GradientPainter::Draw(win32::HDC dc, const std::string& text, const ColorReader& color, const win32::RECT& box,
                           const win32::RECT& area) {
  auto parsed = parsed_.find(text);
  // Results are cached by text, failures too, so a gradient that cannot be drawn is not parsed
  // again.
  if (parsed == parsed_.end()) parsed = parsed_.emplace(text, ParseLinearGradient(text, color)).first;
  if (!parsed->second) return;
  const LinearGradient& g = *parsed->second;
  const int bw = box.right - box.left, bh = box.bottom - box.top;
  const int w = area.right - area.left, h = area.bottom - area.top;
  if (w <= 0 || h <= 0 || bw <= 0 || bh <= 0) return;
  const bool inside = area.left >= box.left && area.top >= box.top && area.right <= box.right && area.bottom <= box.bottom;
  // The key points at the map's own key string, which stays in place while its entry lives.
  // Painting depends only on the box's size, so boxes of one size share a kept copy.
  const auto key = std::make_tuple(&parsed->first, bw, bh);
  auto kept = kept_.find(key);
  if (kept == kept_.end() || !inside) {
    // Kept when opaque (what lies below does not show through) and within the budget.
    const int64_t pixels = int64_t{bw} * bh;
    const Line line = LineOf(g, bw, bh);
    const StopRun run = LayOutStops(g, line.length);
    // Drawn directly when the area leaves the box, when the gradient is translucent, when one box
    // exceeds half the budget (above 4,194,304 pixels, such as beyond 2048 x 2048), or when the
    // budget would overflow.
    if (!inside || !run.opaque || pixels > kKeptPixels / 2 || keptPixels_ + pixels > kKeptPixels) {
      DrawLinearGradient(dc, g, box, area);
      return;
    }
    auto k = std::make_shared<Kept>(bw, bh);
    if (!k->canvas.bits) return;
    Paint(run, line, win32::RECT{0, 0, bw, bh}, win32::RECT{0, 0, bw, bh}, k->canvas.bits, static_cast<size_t>(bw));
    keptPixels_ += pixels;
    kept = kept_.emplace(key, std::move(k)).first;
  }
  // Copies the area's part from the kept box, offset by the area's place within the box.
  gdi::BitBlt(dc, area.left, area.top, w, h, kept->second->canvas.dc, area.left - box.left, area.top - box.top,
              gdi::SRCCOPY);
}

}  // namespace browser
