// The option button: one of a group (the option buttons of one container)
// is selected; selecting one clears the others and raises its Click. With
// the focus, Space selects it and the arrow keys move the choice and the
// focus to the next or previous usable option of the group (in Tab order,
// round the end).
#pragma once

#include "platform/forms/CaptionControl.h"

namespace forms {

class OptionButton : public CaptionControl {
 public:
  std::string TypeName() const override { return "OptionButton"; }
  bool Value() const { return value_; }
  void SetValue(bool v);
  void CopyDesign(const Control& from) override;
  bool AccessKey() override;
  bool DrawsFocusMark() const override { return true; }

 protected:
  const char* WindowClass() const override { return "FormsOptionButton"; }
  void OnKey(KeyInput& e) override;
  void OnPaint(HDC dc) override;
  void OnLeftClick() override { SetValue(true); }

 private:
  OptionButton* Neighbour(bool forward);
  bool value_ = false;
};

}  // namespace forms
