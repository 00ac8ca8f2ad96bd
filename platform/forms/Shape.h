// The shape control: a windowless rectangle, square, oval, circle or rounded
// box with a border and a fill, drawn by its container.
#pragma once

#include "platform/forms/Control.h"

namespace forms {

class Shape : public Control {
 public:
  std::string TypeName() const override { return "Shape"; }
  bool IsWindowless() const override { return true; }

  // 0 rectangle, 1 square, 2 oval, 3 circle, 4 rounded rectangle, 5 rounded square.
  int16_t ShapeKind() const { return shape_; }
  void SetShapeKind(int16_t s) { shape_ = s; Invalidate(); }
  int16_t BackStyle() const { return backStyle_; }  // 0 transparent, 1 opaque
  void SetBackStyle(int16_t s) { backStyle_ = s; Invalidate(); }
  uint32_t BackColor() const { return backColor_; }
  void SetBackColor(uint32_t c) { backColor_ = c; Invalidate(); }
  uint32_t BorderColor() const { return borderColor_; }
  void SetBorderColor(uint32_t c) { borderColor_ = c; Invalidate(); }
  int16_t BorderStyle() const { return borderStyle_; }  // 0 transparent, 1 solid, 2.. dashes
  void SetBorderStyle(int16_t s) { borderStyle_ = s; Invalidate(); }
  int16_t BorderWidth() const { return borderWidth_; }
  void SetBorderWidth(int16_t w) { if (w >= 1) borderWidth_ = w; Invalidate(); }
  uint32_t FillColor() const { return fillColor_; }
  void SetFillColor(uint32_t c) { fillColor_ = c; Invalidate(); }
  int16_t FillStyle() const { return fillStyle_; }  // 0 solid, 1 transparent, 2..7 hatches
  void SetFillStyle(int16_t s) { fillStyle_ = s; Invalidate(); }

  void PaintWindowless(HDC dc) override;
  void CopyDesign(const Control& from) override;

 private:
  int16_t shape_ = 0;
  int16_t backStyle_ = 0;
  uint32_t backColor_ = 0x80000005;
  uint32_t borderColor_ = 0x80000008;
  int16_t borderStyle_ = 1;
  int16_t borderWidth_ = 1;
  uint32_t fillColor_ = 0;
  int16_t fillStyle_ = 1;
};

}  // namespace forms
