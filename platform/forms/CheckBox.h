// The check box: Value 0 unchecked, 1 checked, 2 greyed; a click toggles
// between 0 and 1 (so does the space bar), and every change of Value raises
// Click.
#pragma once

#include "platform/forms/CaptionControl.h"

namespace forms {

class CheckBox : public CaptionControl {
 public:
  std::string TypeName() const override { return "CheckBox"; }
  int16_t Value() const { return value_; }
  void SetValue(int16_t v);
  void CopyDesign(const Control& from) override;
  bool AccessKey() override;
  bool DrawsFocusMark() const override { return true; }

 protected:
  const char* WindowClass() const override { return "FormsCheckBox"; }
  void OnPaint(HDC dc) override;
  void OnLeftClick() override { SetValue(value_ == 1 ? 0 : 1); }
  // The space bar clicks, before KeyDown.
  void OnKey(KeyInput& e) override;

 private:
  int16_t value_ = 0;
};

}  // namespace forms
