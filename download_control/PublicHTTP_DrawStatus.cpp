// The control's own parts of the display: a 3D column whose height and
// colour show the speed, and the idle word on every frame.
#include <algorithm>

#include "download_control/PublicHTTP.h"
#include "platform/text/Numbers.h"

namespace kvpublic {

namespace {

using forms::LineBox;
using win32::RGB;

// Halves to even; a value beyond 32 bits (a hostile interval) gives nothing.
std::optional<int> Round(double v) { return text::CheckedToI4(v); }

uint32_t Shade(int r, int g, int b, int less) {
  auto c = [less](int v) { return static_cast<uint8_t>(std::max(v - less, 0)); };
  return RGB(c(r), c(g), c(b));
}

}  // namespace

void PublicHTTP::DrawColumn(int W) {
  int h = Round(BarHeight).value_or(0);
  if (IntervalSeconds > 0 && IntervalBytes > 0) {
    if (auto interval = Round(IntervalBytes / 1024.0 / IntervalSeconds * 3.5); interval && *interval != h && *interval > 1)
      h = *interval;
  }
  if (h > 0) DrawSpeedColumn(W, h);
}

// The column's colour tells the speed: red up to 3 kB/s, orange up to 5,
// green up to 7, white above.
void PublicHTTP::DrawSpeedColumn(int W, int h) {
  int r = 255, g = 255, b = 255;
  if (h <= 10) {
    r = 255, g = 50, b = 50;
  } else if (h <= 17) {
    r = 255, g = 200, b = 50;
  } else if (h <= 24) {
    r = 50, g = 255, b = 50;
  }
  forms::DrawSurface& s = Surface();
  FilledPolygon(s, {{W - 9, 40}, {W - 2, 30}, {W - 2, 30 - h}, {W - 9, 40 - h}}, Shade(r, g, b, 100));
  s.Line(W - 9, 40, W - 14, 40 - h, Shade(r, g, b, 50), LineBox::BoxFilled);
  FilledPolygon(s, {{W - 7, 30 - h}, {W - 2, 30 - h}, {W - 9, 40 - h}, {W - 14, 40 - h}}, RGB(r, g, b));
  s.Refresh();
}

std::optional<std::string> PublicHTTP::IdleWord() { return "Inaktiv"; }

// The bar reaches (Wi - 2) / 100 x the percentage, that pixel included.
int PublicHTTP::PercentBarLast(std::optional<int> percent, double Wi) const {
  if (!percent) return -1;
  return Round((Wi - 2) / 100 * *percent).value_or(-1);
}

}  // namespace kvpublic
