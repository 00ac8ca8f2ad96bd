// Horizontal and vertical scroll bars: Value between Min and Max (16-bit; Min
// may exceed Max, which reverses the direction), arrows step by SmallChange,
// the track by LargeChange, dragging the thumb raises Scroll; every change
// of Value, by the user or by code, raises Change. An arrow or the track
// held down repeats (after kScrollRepeatDelayMs, every kScrollRepeatMs) and
// looks pressed while the pointer stays on it; a wheel notch moves
// kWheelLines small changes. The release, a move without the left button
// and the loss of the mouse capture all end a hold or a drag.
#pragma once

#include "platform/forms/Control.h"

namespace forms {

inline constexpr unsigned kScrollRepeatDelayMs = 350;
inline constexpr unsigned kScrollRepeatMs = 50;
inline constexpr int kWheelLines = 3;

class ScrollBar : public Control {
 public:
  explicit ScrollBar(bool vertical = true) : vertical_(vertical) {}
  std::string TypeName() const override { return vertical_ ? "VScrollBar" : "HScrollBar"; }

  int16_t Min() const { return min_; }
  void SetMin(int16_t v);
  int16_t Max() const { return max_; }
  void SetMax(int16_t v);
  int16_t SmallChange() const { return smallChange_; }
  void SetSmallChange(int16_t v);
  int16_t LargeChange() const { return largeChange_; }
  void SetLargeChange(int16_t v);
  int16_t Value() const { return value_; }
  // A value outside Min..Max raises error 380.
  void SetValue(int16_t v);
  bool Vertical() const { return vertical_; }

  Event<> Change;
  Event<> Scroll;

  void CopyDesign(const Control& from) override;

 protected:
  const char* WindowClass() const override { return "FormsScrollBar"; }
  void OnPaint(HDC dc) override;
  void OnLeftClick() override {}
  void OnMouse(MouseInput& e) override;
  void OnTimer(TimerInput& e) override;
  // Losing the mouse (a box, a menu or a window move takes it) ends a
  // hold and a drag as the release would.
  void OnCaptureLost(CaptureLostInput& e) override {
    letGo();
    e.ignore();
  }

 private:
  struct Geometry {
    int length, arrow, track, thumb, thumbPos;
  };
  enum class Part { None, Back, Forward, PageBack, PageForward, Thumb };
  Geometry geometry() const;
  Part partAt(int at) const;
  void act(Part part);
  void endHold();
  // Ends a hold and a thumb drag; a drag ends with Change.
  void letGo();
  void press(int at);
  void moved(POINT p);
  void paintArrow(HDC dc, RECT box, bool forward, bool pressed);
  int along(POINT p) const { return vertical_ ? p.y : p.x; }
  void step(int direction, int16_t amount);
  int16_t clampValue(int v) const;

  bool vertical_;
  int16_t min_ = 0, max_ = 32767, smallChange_ = 1, largeChange_ = 1, value_ = 0;
  bool dragging_ = false;
  int dragOffset_ = 0;
  Part held_ = Part::None;  // the arrow or track part the left button holds
  bool overHeld_ = false;   // the pointer is on it
  int heldAt_ = 0;          // where along the bar the pointer is
};

}  // namespace forms
