// The option button: one of a group (the option buttons of one container)
// is selected; selecting one clears the others and raises its Click.
#pragma once

#include "platform/forms/CaptionControl.h"

namespace forms {

class OptionButton : public CaptionControl {
 public:
  std::string TypeName() const override { return "OptionButton"; }
  bool Value() const { return value_; }
  void SetValue(bool v);
  void CopyDesign(const Control& from) override;

 protected:
  const char* WindowClass() const override { return "FormsOptionButton"; }
  void OnPaint(HDC dc) override;
  void OnLeftClick() override { SetValue(true); }

 private:
  bool value_ = false;
};

}  // namespace forms
