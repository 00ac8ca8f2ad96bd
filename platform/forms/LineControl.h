// The line control: a windowless line between two points of its container
// (scale units), both end points drawn.
#pragma once

#include "platform/forms/Control.h"

namespace forms {

// A windowless control whose box is derived from its end points, so the points, not the box, hold
// the line's place.
class LineControl : public Control {
 public:
  std::string TypeName() const override { return "Line"; }
  bool IsWindowless() const override { return true; }

  double X1() const { return x1_; }
  double Y1() const { return y1_; }
  double X2() const { return x2_; }
  double Y2() const { return y2_; }
  void SetPoints(double x1, double y1, double x2, double y2);
  uint32_t BorderColor() const { return borderColor_; }
  void SetBorderColor(uint32_t c) { borderColor_ = c; Invalidate(); }
  int16_t BorderWidth() const { return borderWidth_; }
  // Widths below 1 are ignored, but the line still repaints.
  void SetBorderWidth(int16_t w) { if (w >= 1) borderWidth_ = w; Invalidate(); }
  int16_t BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(int16_t s) { borderStyle_ = s; Invalidate(); }

  void PaintWindowless(HDC dc) override;
  void CopyDesign(const Control& from) override;

 protected:
  // Recomputes the box once sited, since the end points convert through the container's scale
  // mode.
  void OnSited() override { SetPoints(x1_, y1_, x2_, y2_); }

 private:
  POINT end(double x, double y) const;
  // End points in the container's scale units, kept unrounded.
  double x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
  uint32_t borderColor_ = 0x80000008;
  int16_t borderWidth_ = 1;
  int16_t borderStyle_ = 1;
};

}  // namespace forms
