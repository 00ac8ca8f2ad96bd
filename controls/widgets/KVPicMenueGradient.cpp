#include "controls/widgets/KVPicMenueGradient.h"

#include <algorithm>

#include "controls/widgets/WidgetMath.h"

namespace kevor::widgets {

namespace {

// Rows beyond any surface the drawing layer can hold are never drawn; the
// bound keeps a hostile height from running the loops for ever.
constexpr int kMaxRows = 1 << 15;

uint8_t Channel(float f) { return static_cast<uint8_t>(std::clamp(Nearest(double{f} * 255.0), 0, 255)); }

float Step(float f, double delta) {
  const float v = static_cast<float>(double{f} + delta);
  return std::clamp(v, 0.0f, 1.0f);
}

// Rows from `from` towards `to` (inclusive) in steps of `dir`, starting with
// the base colour and moving the fractions by `delta` after each row.
std::vector<GradientRow> Rows(uint32_t backColor, int from, int to, int dir, double delta) {
  std::vector<GradientRow> rows;
  ColorFractions f = SplitColor(backColor);
  for (int y = from; dir > 0 ? y <= to : y >= to; y += dir) {
    if (static_cast<int>(rows.size()) >= kMaxRows) break;
    rows.push_back({y, FractionsColor(f)});
    f = StepFractions(f, delta);
  }
  return rows;
}

int ClampRow(int32_t y) { return std::clamp(y, -kMaxRows, kMaxRows); }

}  // namespace

ColorFractions SplitColor(uint32_t oleColor) {
  return {static_cast<float>(oleColor & 0xFF) / 255.0f, static_cast<float>((oleColor >> 8) & 0xFF) / 255.0f,
          static_cast<float>((oleColor >> 16) & 0xFF) / 255.0f};
}

uint32_t FractionsColor(const ColorFractions& f) {
  return uint32_t{Channel(f.r)} | (uint32_t{Channel(f.g)} << 8) | (uint32_t{Channel(f.b)} << 16);
}

ColorFractions StepFractions(const ColorFractions& f, double delta) {
  return {Step(f.r, delta), Step(f.g, delta), Step(f.b, delta)};
}

TitleGradient ComputeTitleGradient(uint32_t backColor, double height) {
  TitleGradient g;
  g.lower = Rows(backColor, ClampRow(Nearest(height / 2 + 3)), kLastLowerRow, +1, kDarkerStep);
  g.upper = Rows(backColor, ClampRow(Nearest(height / 2 - 3)), 0, -1, kLighterStep);
  g.darkEdge = g.lower.empty() ? 0 : g.lower.back().color;
  g.lightEdge = g.upper.empty() ? 0 : g.upper.back().color;
  return g;
}

CaptionField ComputeCaptionField(uint32_t backColor, double height, double surfaceWidth, double iconLeft,
                                 double iconWidth, double textHeight) {
  CaptionField c;
  c.left = Nearest(iconLeft + iconWidth + 2);
  c.right = Nearest(surfaceWidth - 5);
  c.top = ClampRow(Nearest(height / 2 - textHeight / 2 - 2));
  c.bottom = ClampRow(Nearest(height / 2 + textHeight / 2 + 1));
  c.upper = Rows(backColor, ClampRow(Nearest(height / 2 - 2)), c.top, -1, kDarkerStep);
  c.lower = Rows(backColor, ClampRow(Nearest(height / 2 + 2)), c.bottom, +1, kLighterStep);
  return c;
}

}  // namespace kevor::widgets
