#include "platform/forms/ScrollBar.h"

#include <algorithm>

#include "platform/forms/Paint.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/WindowSystem.h"

namespace forms {

namespace {
automation::Error InvalidValue() { return automation::Error(380, "ScrollBar", "Invalid property value"); }
}  // namespace

int16_t ScrollBar::clampValue(int v) const {
  const int lo = std::min(min_, max_), hi = std::max(min_, max_);
  return static_cast<int16_t>(std::clamp(v, lo, hi));
}

void ScrollBar::SetMin(int16_t v) {
  min_ = v;
  const int16_t c = clampValue(value_);
  if (c != value_) SetValue(c);
  Invalidate();
}

void ScrollBar::SetMax(int16_t v) {
  max_ = v;
  const int16_t c = clampValue(value_);
  if (c != value_) SetValue(c);
  Invalidate();
}

void ScrollBar::SetSmallChange(int16_t v) {
  if (v < 0) throw InvalidValue();
  smallChange_ = v;
}

void ScrollBar::SetLargeChange(int16_t v) {
  if (v < 0) throw InvalidValue();
  largeChange_ = v;
}

void ScrollBar::SetValue(int16_t v) {
  if (v != clampValue(v)) throw InvalidValue();
  if (v == value_) return;
  value_ = v;
  Invalidate();
  Change();
}

ScrollBar::Geometry ScrollBar::geometry() const {
  const RECT r = PixelRect();
  Geometry g{};
  g.length = vertical_ ? r.height() : r.width();
  const int thickness = vertical_ ? r.width() : r.height();
  g.arrow = std::min(thickness, g.length / 2);
  g.track = std::max(0, g.length - 2 * g.arrow);
  g.thumb = std::min(g.track, std::max(8, thickness));
  const int range = std::abs(max_ - min_);
  const int pos = range ? std::abs(value_ - min_) * (g.track - g.thumb) / range : 0;
  g.thumbPos = g.arrow + pos;
  return g;
}

void ScrollBar::step(int direction, int16_t amount) {
  const int sign = max_ >= min_ ? 1 : -1;
  SetValue(clampValue(value_ + direction * sign * amount));
}

void ScrollBar::OnPaint(HDC dc) {
  const RECT r{0, 0, PixelRect().width(), PixelRect().height()};
  FillOle(dc, r, 0x80000000);
  const Geometry g = geometry();
  auto part = [&](int from, int len) {
    return vertical_ ? RECT{0, from, r.right, from + len} : RECT{from, 0, from + len, r.bottom};
  };
  for (RECT box : {part(0, g.arrow), part(g.length - g.arrow, g.arrow), part(g.thumbPos, g.thumb)}) {
    FillOle(dc, box, 0x8000000F);
    gdi::DrawEdge(dc, &box, gdi::EDGE_RAISED, gdi::BF_RECT);
  }
}

LRESULT ScrollBar::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  const POINT p = win::PointFromLParam(lParam);
  switch (msg) {
    case win::WM_LBUTTONDOWN:
    case win::WM_LBUTTONDBLCLK: {
      const Geometry g = geometry();
      const int at = along(p);
      if (at < g.arrow) step(-1, smallChange_);
      else if (at >= g.length - g.arrow) step(1, smallChange_);
      else if (at < g.thumbPos) step(-1, largeChange_);
      else if (at >= g.thumbPos + g.thumb) step(1, largeChange_);
      else {
        dragging_ = true;
        dragOffset_ = at - g.thumbPos;
      }
      return DefaultProc(win::WM_LBUTTONDOWN, wParam, lParam);
    }
    case win::WM_MOUSEMOVE:
      if (dragging_) {
        const Geometry g = geometry();
        const int room = std::max(1, g.track - g.thumb);
        const int pos = std::clamp(along(p) - dragOffset_ - g.arrow, 0, room);
        const int v = min_ + (max_ - min_) * pos / room;
        if (v != value_) {
          value_ = clampValue(v);
          Invalidate();
          Scroll();
        }
      }
      break;
    case win::WM_LBUTTONUP:
      if (dragging_) {
        dragging_ = false;
        Change();
      }
      break;
    default:
      break;
  }
  return DefaultProc(msg, wParam, lParam);
}

void ScrollBar::CopyDesign(const Control& from) {
  Control::CopyDesign(from);
  if (auto* o = dynamic_cast<const ScrollBar*>(&from)) {
    vertical_ = o->vertical_;
    min_ = o->min_, max_ = o->max_, smallChange_ = o->smallChange_, largeChange_ = o->largeChange_;
    value_ = o->value_;
  }
}

}  // namespace forms
