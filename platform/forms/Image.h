// The image control: a windowless picture drawn by its container, at its own
// size (the control takes the picture's size) or stretched to the control.
#pragma once

#include "platform/forms/Control.h"

namespace forms {

class Image : public Control {
 public:
  std::string TypeName() const override { return "Image"; }
  bool IsWindowless() const override { return true; }

  const PictureRef& Picture() const { return picture_; }
  void SetPicture(PictureRef p);
  bool Stretch() const { return stretch_; }
  void SetStretch(bool v);
  int16_t BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(int16_t s) { borderStyle_ = s; Invalidate(); }

  void PaintWindowless(HDC dc) override;
  void CopyDesign(const Control& from) override;

 private:
  void fit();
  PictureRef picture_;
  bool stretch_ = false;
  int16_t borderStyle_ = 0;
};

}  // namespace forms
