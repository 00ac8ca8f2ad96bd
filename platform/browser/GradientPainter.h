// Paints a page's linear gradients. A gradient's stops are laid out once per
// gradient and line length, at most kMaxGradientStops of them (more are
// merged into that many), and each row is painted by walking the stops in
// order along the line, so a paint costs in proportion to its pixels. An
// opaque gradient over a box of moderate size is painted whole once and
// kept, per gradient and box size, so that scrolling copies it.
#pragma once

#include <list>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "platform/browser/Gradient.h"

namespace browser {

inline constexpr size_t kMaxGradientStops = 256;

// A gradient's stops along its line: positions in pixels, in order, and
// premultiplied colours.
struct StopRun {
  struct Stop {
    double at;
    double r, g, b, a;
  };
  std::vector<Stop> stops;  // two or more
  bool opaque = true;
};
// The stops of `g` on a line of `length` pixels: missing ends at 0 and the
// length, missing middles spread evenly, none before the one ahead of it;
// more than `maxStops` are resampled evenly along the line.
StopRun LayOutStops(const LinearGradient& g, double length, size_t maxStops = kMaxGradientStops);

// Fills `area` (logical units, within the drawable part of the DC) with the
// gradient laid over `box`.
void DrawLinearGradient(win32::HDC dc, const LinearGradient& g, const win32::RECT& box, const win32::RECT& area);

class GradientPainter {
 public:
  GradientPainter() = default;
  ~GradientPainter();
  GradientPainter(const GradientPainter&) = delete;
  GradientPainter& operator=(const GradientPainter&) = delete;

  // Draws the gradient function `text` over `box`, the part in `area`;
  // nothing for a gradient that cannot be drawn.
  void Draw(win32::HDC dc, const std::string& text, const ColorReader& color, const win32::RECT& box,
            const win32::RECT& area);
  // Forgets every gradient (a new page).
  void Clear();

  // Pixels kept for whole boxes, all gradients together.
  static constexpr int64_t kKeptPixels = int64_t{8} << 20;

 private:
  struct Kept;
  std::map<std::string, std::optional<LinearGradient>> parsed_;
  // By the parsed gradient's text (a key of parsed_) and the box's size.
  std::map<std::tuple<const std::string*, int, int>, std::shared_ptr<Kept>> kept_;
  int64_t keptPixels_ = 0;
};

}  // namespace browser
