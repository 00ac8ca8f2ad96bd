// The frame: a windowed container with an etched border and a caption; the
// option buttons inside it form their own group.
#pragma once

#include "platform/forms/CaptionControl.h"
#include "platform/forms/Container.h"

namespace forms {

class Frame : public CaptionControl, public Container {
 public:
  Container* AsContainer() override { return this; }
  ~Frame() override;
  std::string TypeName() const override { return "Frame"; }
  int16_t BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(int16_t s) { borderStyle_ = s; Invalidate(); }

  HWND ContainerWindow() const override { return hwnd_; }
  int16_t ContainerScaleMode() const override;
  FontRef ContainerFont() const override { return font_; }
  Form* OwningForm() const override { return ParentForm(); }
  UserControl* OwningUserControl() const override { return parent_ ? parent_->OwningUserControl() : nullptr; }
  std::string InheritedToolTip() const override { return EffectiveToolTip(); }

 protected:
  // Holders of other controls, not stops of their own.
  bool DefaultTabStop() const override { return false; }
  const char* WindowClass() const override { return "FormsFrame"; }
  void OnPaint(HDC dc) override;

 private:
  int16_t borderStyle_ = 1;
};

}  // namespace forms
