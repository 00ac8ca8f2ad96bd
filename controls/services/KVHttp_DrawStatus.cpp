// The control's own parts of the display: a 3D bar whose height is the
// speed's share of the largest value seen, and the idle word every seventh
// frame in the language in use.
#include <algorithm>

#include "controls/services/KVHttp.h"
#include "controls/services/Mod_Global.h"
#include "platform/text/Numbers.h"

namespace kevor {

namespace {

using forms::LineBox;

int Round(double v) { return text::CheckedToI4(v).value_or(0); }

uint32_t Rgb(int r, int g, int b) {
  auto c = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
  return c(r) | c(g) << 8 | c(b) << 16;
}

}  // namespace

void KVHttp::DrawColumn(int W) {
  int v = Round(GraphValue_);
  if (GraphMax_ < v) GraphMax_ = static_cast<float>(v);
  if (RecentBytes_ > 0 && RecentSeconds_ > 0) {
    const int j = Round(RecentBytes_ / 1024.0 / RecentSeconds_ * 3.5);
    if (j != v) {
      if (j > 1) v = j;
      if (GraphMax_ < v) GraphMax_ = static_cast<float>(v);
    }
  }
  if (v > 0) DrawBar(W, v);
  forms::DrawSurface& s = Surface();
  s.Refresh();
  s.SetFillStyle(1);
}

void KVHttp::DrawBar(int W, int v) {
  int r = 50, g = 255, b = 50;
  if (v <= Round(GraphMax_ / 4)) {
    r = 255, g = 50, b = 50;
  } else if (v <= Round(GraphMax_ / 2) && v >= 11) {
    r = 255, g = 200, b = 50;
  } else if (v <= Round(3 * GraphMax_ / 4) && v >= 18) {
    r = 200, g = 255, b = 50;
  }
  const uint32_t top = Rgb(r, g, b);
  const uint32_t front = Rgb(r - 50, g - 50, b - 50);
  const uint32_t side = Rgb(r - 100, g - 100, b - 100);
  const double h = std::min(100.0 / GraphMax_ * v / 100.0 * 30.0, 30.0);
  const int topY = Round(30 - h), frontTopY = Round(40 - h);
  forms::DrawSurface& s = Surface();
  FilledPolygon(s, {{W - 9, 40}, {W - 2, 30}, {W - 2, topY}, {W - 9, frontTopY}}, side);
  s.Line(W - 9, 40, W - 14, 40 - h, front, LineBox::BoxFilled);
  FilledPolygon(s, {{W - 7, topY}, {W - 2, topY}, {W - 9, frontTopY}, {W - 14, frontTopY}}, top);
}

std::optional<std::string> KVHttp::IdleWord() {
  if (++IdleTicks_ < 7) return std::nullopt;
  IdleTicks_ = 0;
  return Mod_Global::LanguageCode == 1 ? "Inactive" : "Inaktiv";
}

int KVHttp::PercentBarLast(std::optional<int> percent, double Wi) const {
  // Boxes include their far corner: a bar of n pixels ends at n - 1.
  const int n = Round(percent.value_or(0) * (Wi - 2) / 100);
  return n > 0 ? n - 1 : -1;
}

}  // namespace kevor
