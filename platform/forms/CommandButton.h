// The command button: a raised face that sinks while pressed; Click on a
// left press released over it, or on space or enter while it has the focus.
#pragma once

#include "platform/forms/CaptionControl.h"
#include "platform/win/Messages.h"

namespace forms {

class CommandButton : public CaptionControl {
 public:
  std::string TypeName() const override { return "CommandButton"; }
  bool WantsKey(int vk) const override { return vk == win::VK_RETURN; }
  void PressFromKeyboard() override { Click(); }
  bool AccessKey() override;
  bool DrawsFocusMark() const override { return true; }

 protected:
  const char* WindowClass() const override { return "FormsCommandButton"; }
  void OnPaint(HDC dc) override;
  void OnMouse(MouseInput& e) override;
  void OnKey(KeyInput& e) override;
  // Another window took the mouse: the button comes up without a click.
  void OnCaptureLost(CaptureLostInput& e) override;

 private:
  bool sunk_ = false;
};

}  // namespace forms
