/*
 * Draws the bar and turns mouse, timer and capture input into changes of Value. geometry() splits
 * the bar's length into two arrows, the track and the thumb; painting, hit testing and dragging
 * all work from it. A left press either starts a thumb drag or holds an arrow or track part, which
 * acts at once and then again on each timer tick. Moves update what is held or dragged. The
 * release, a move without the button and capture loss all go through letGo. held_, overHeld_,
 * heldAt_ and dragging_ carry this state between calls.
 */
#include "platform/forms/ScrollBar.h"

#include <algorithm>

#include "platform/forms/Paint.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/WindowSystem.h"

namespace forms {

namespace {
automation::Error InvalidValue() { return automation::Error(380, "ScrollBar", "Invalid property value"); }
}  // namespace

// Min may exceed Max, so the bounds are ordered before clamping; with Min 10 and Max 0, a value of
// 12 clamps to 10.
int16_t ScrollBar::clampValue(int v) const {
  const int lo = std::min(min_, max_), hi = std::max(min_, max_);
  return static_cast<int16_t>(std::clamp(v, lo, hi));
}

void ScrollBar::SetMin(int16_t v) {
  min_ = v;
  // A bound that moves past Value pulls Value back inside through SetValue, which raises Change.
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
  // The value is checked, not clamped: an out-of-range value raises 380 and changes nothing.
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
  // Example: a vertical bar 17 wide and 100 tall has 17-pixel arrows, a 66-pixel track and a
  // 17-pixel thumb. With Min 0, Max 100 and Value 50, pos = 50 * 49 / 100 = 24, so the thumb
  // starts at 41.
  g.arrow = std::min(thickness, g.length / 2);
  g.track = std::max(0, g.length - 2 * g.arrow);
  g.thumb = std::min(g.track, std::max(8, thickness));
  const int range = std::abs(max_ - min_);
  // With Min equal to Max there is no range, and the thumb sits at the start of the track.
  const int pos = range ? std::abs(value_ - min_) * (g.track - g.thumb) / range : 0;
  g.thumbPos = g.arrow + pos;
  return g;
}

void ScrollBar::step(int direction, int16_t amount) {
  // The sign flips when Max is below Min, so Forward always moves toward Max; with Min 10 and Max
  // 0, Forward lowers Value.
  const int sign = max_ >= min_ ? 1 : -1;
  SetValue(clampValue(value_ + direction * sign * amount));
}

ScrollBar::Part ScrollBar::partAt(int at) const {
  const Geometry g = geometry();
  // Arrows are tested first, so they win where a short bar leaves them overlapping the track.
  if (at < g.arrow) return Part::Back;
  if (at >= g.length - g.arrow) return Part::Forward;
  if (at < g.thumbPos) return Part::PageBack;
  if (at >= g.thumbPos + g.thumb) return Part::PageForward;
  return Part::Thumb;
}

void ScrollBar::act(Part part) {
  switch (part) {
    case Part::Back: step(-1, smallChange_); break;
    case Part::Forward: step(1, smallChange_); break;
    case Part::PageBack: step(-1, largeChange_); break;
    case Part::PageForward: step(1, largeChange_); break;
    default: break;
  }
}

namespace {
constexpr UINT kRepeatTimer = 1;
}  // namespace

void ScrollBar::endHold() {
  if (held_ == Part::None) return;
  held_ = Part::None;
  if (hwnd_) win::KillTimer(hwnd_, kRepeatTimer);
  Invalidate();
}

void ScrollBar::letGo() {
  endHold();
  // Moves during a drag raise only Scroll, so the single Change of a drag comes here.
  if (!dragging_) return;
  dragging_ = false;
  Change();
}

// A triangle pointing along the bar, centred in its box; shifted by a pixel
// while pressed, grey while disabled.
void ScrollBar::paintArrow(HDC dc, RECT box, bool forward, bool pressed) {
  // 0x8000000F is vbButtonFace.
  FillOle(dc, box, 0x8000000F);
  if (pressed) {
    gdi::FrameRect(dc, &box, gdi::GetSysColorBrush(gdi::COLOR_3DSHADOW));
    gdi::OffsetRect(&box, 1, 1);
  } else {
    gdi::DrawEdge(dc, &box, gdi::EDGE_RAISED, gdi::BF_RECT);
  }
  // The triangle half-height is a quarter of the box's smaller side, at least 2. A 17x17 box gives
  // 4, centred on pixel 8.
  const int size = std::max(2, std::min(box.width(), box.height()) / 4);
  const int cx = (box.left + box.right - 1) / 2, cy = (box.top + box.bottom - 1) / 2;
  POINT tri[3];
  if (vertical_) {
    const int tip = forward ? cy + size / 2 + 1 : cy - size / 2 - 1, base = forward ? tip - size : tip + size;
    tri[0] = {cx, tip};
    tri[1] = {cx - size, base};
    tri[2] = {cx + size, base};
  } else {
    const int tip = forward ? cx + size / 2 + 1 : cx - size / 2 - 1, base = forward ? tip - size : tip + size;
    tri[0] = {tip, cy};
    tri[1] = {base, cy - size};
    tri[2] = {base, cy + size};
  }
  const COLORREF ink = gdi::GetSysColor(Enabled() ? gdi::COLOR_BTNTEXT : gdi::COLOR_GRAYTEXT);
  const HBRUSH brush = gdi::CreateSolidBrush(ink);
  const HPEN pen = gdi::CreatePen(gdi::PS_SOLID, 1, ink);
  const HGDIOBJ oldBrush = gdi::SelectObject(dc, brush), oldPen = gdi::SelectObject(dc, pen);
  gdi::Polygon(dc, tri, 3);
  // The old brush and pen are put back before deletion, so no deleted object stays selected in the
  // DC.
  gdi::SelectObject(dc, oldBrush);
  gdi::SelectObject(dc, oldPen);
  gdi::DeleteObject(brush);
  gdi::DeleteObject(pen);
}

void ScrollBar::OnPaint(HDC dc) {
  const RECT r{0, 0, PixelRect().width(), PixelRect().height()};
  const Geometry g = geometry();
  auto part = [&](int from, int len) {
    return vertical_ ? RECT{0, from, r.right, from + len} : RECT{from, 0, from + len, r.bottom};
  };
  // The track: a fine checker of face and highlight; the part held down dark.
  const COLORREF light = gdi::GetSysColor(gdi::COLOR_3DHIGHLIGHT), face = gdi::GetSysColor(gdi::COLOR_3DFACE);
  const COLORREF dark = gdi::GetSysColor(gdi::COLOR_3DDKSHADOW);
  const RECT back = part(g.arrow, g.thumbPos - g.arrow), ahead = part(g.thumbPos + g.thumb, g.length - g.arrow - g.thumbPos - g.thumb);
  for (int k = 0; k < 2; ++k) {
    const RECT& t = k == 0 ? back : ahead;
    const bool pressed = overHeld_ && held_ == (k == 0 ? Part::PageBack : Part::PageForward);
    // Each track pixel is set on its own: odd x + y gets the face colour and even gets the
    // highlight, unless the part is held with the pointer on it.
    for (int y = t.top; y < t.bottom; ++y)
      for (int x = t.left; x < t.right; ++x) gdi::SetPixel(dc, x, y, pressed ? dark : ((x + y) & 1) ? face : light);
  }
  paintArrow(dc, part(0, g.arrow), false, overHeld_ && held_ == Part::Back);
  paintArrow(dc, part(g.length - g.arrow, g.arrow), true, overHeld_ && held_ == Part::Forward);
  // A disabled bar shows no thumb, only the track.
  if (g.thumb > 0 && Enabled()) {
    RECT thumb = part(g.thumbPos, g.thumb);
    FillOle(dc, thumb, 0x8000000F);
    gdi::DrawEdge(dc, &thumb, gdi::EDGE_RAISED, gdi::BF_RECT);
  }
}

// The thumb starts a drag; an arrow or the track acts at once and repeats.
void ScrollBar::press(int at) {
  const Geometry g = geometry();
  const Part part = partAt(at);
  if (part == Part::Thumb) {
    dragging_ = true;
    // The offset of the grab point inside the thumb keeps the thumb from jumping under the pointer
    // while it is dragged.
    dragOffset_ = at - g.thumbPos;
    return;
  }
  held_ = part;
  overHeld_ = true;
  heldAt_ = at;
  act(part);
  // The first repeat waits the longer delay; OnTimer then re-arms the timer at the faster rate.
  if (hwnd_) win::SetTimer(hwnd_, kRepeatTimer, kScrollRepeatDelayMs);
  Invalidate();
}

void ScrollBar::moved(POINT p) {
  if (held_ != Part::None) {
    heldAt_ = along(p);
    const RECT r = PixelRect();
    const bool inside = p.x >= 0 && p.y >= 0 && p.x < r.width() && p.y < r.height();
    // For a track hold the pointer counts as over on either side of the thumb, so the track keeps
    // its pressed look as the thumb passes the pointer.
    const bool over = inside && (held_ == Part::PageBack || held_ == Part::PageForward
                                     ? partAt(heldAt_) == Part::PageBack || partAt(heldAt_) == Part::PageForward
                                     : partAt(heldAt_) == held_);
    if (over != overHeld_) {
      overHeld_ = over;
      Invalidate();
    }
  }
  if (dragging_) {
    const Geometry g = geometry();
    const int room = std::max(1, g.track - g.thumb);
    const int pos = std::clamp(along(p) - dragOffset_ - g.arrow, 0, room);
    // The thumb position maps linearly onto the range. With the geometry example above, room is 49
    // and pos 24 gives 100 * 24 / 49 = 48; a reversed range (Min 100, Max 0) at pos 0 gives 100.
    const int v = min_ + (max_ - min_) * pos / room;
    if (v != value_) {
      // value_ is set directly, so a drag raises Scroll here and Change only when it ends.
      value_ = clampValue(v);
      Invalidate();
      Scroll();
    }
  }
}

void ScrollBar::OnMouse(MouseInput& e) {
  e.ignore();  // the public mouse events follow
  const bool left = e.button == vbLeftButton;
  switch (e.kind) {
    case MouseKind::DoubleClick:
      if (!left) break;
      // A double click is rewritten as a press, so it acts as a second click.
      e.kind = MouseKind::Press;  // a double click is a second press
      e.message = win::WM_LBUTTONDOWN;
      [[fallthrough]];
    case MouseKind::Press:
      if (left) press(along(e.point));
      break;
    case MouseKind::Move:
      if (e.held & vbLeftButton) moved(e.point);
      else letGo();  // the release went elsewhere
      break;
    case MouseKind::Release:
      if (left) letGo();
      break;
    case MouseKind::Wheel:
      if (e.notches && Enabled()) {
        // A positive notch moves back. The amount is capped at 32767 to fit int16_t, so a
        // SmallChange of 20000 moves 32767, not 60000.
        step(-e.notches, static_cast<int16_t>(std::min(32767, kWheelLines * smallChange_)));
        e.accept();
      }
      break;
  }
}

void ScrollBar::OnTimer(TimerInput& e) {
  if (e.id != kRepeatTimer) return e.ignore();
  if (held_ == Part::None) {
    win::KillTimer(hwnd_, kRepeatTimer);
    return;
  }
  // Setting the same timer id again replaces the first delay with the repeat interval.
  win::SetTimer(hwnd_, kRepeatTimer, kScrollRepeatMs);
  // The track repeats until the thumb reaches the pointer.
  if (overHeld_ && partAt(heldAt_) == held_) act(held_);
}

void ScrollBar::CopyDesign(const Control& from) {
  Control::CopyDesign(from);
  if (auto* o = dynamic_cast<const ScrollBar*>(&from)) {
    vertical_ = o->vertical_;
    min_ = o->min_, max_ = o->max_, smallChange_ = o->smallChange_, largeChange_ = o->largeChange_;
    // Value is copied without a range check and raises no Change.
    value_ = o->value_;
  }
}

}  // namespace forms
