// The frame every wizard page shares: caption, header band with title and
// subtitle, side picture, separator, the three buttons and the timer that
// keeps the page above the background.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "installer/setup/SetupState.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Form.h"
#include "platform/forms/Image.h"
#include "platform/forms/Label.h"
#include "platform/forms/Timer.h"

namespace pkstub::wizard {

using forms::CommandButton;
using forms::Label;

class WizardPage : public forms::Form {
 public:
  WizardPage(std::string captionEnd, std::string subtitle, double height = 5910);
  std::shared_ptr<Label> Title, Subtitle;
  std::shared_ptr<forms::Image> Image1;
  std::shared_ptr<CommandButton> Command1, Command2, Command3;
  forms::Timer Timer1;

  // The cancel question; true (after setting the result 1 and unloading)
  // when the user confirmed.
  bool AskCancel();
  void Finish(int32_t result);  // sets PageResult and unloads

 protected:
  void Design() override;
  virtual void DesignPage() {}
  virtual void Command1_Click() { Finish(kPageNext); }
  virtual void Command2_Click() { Finish(kPageBack); }
  virtual void Command3_Click() { AskCancel(); }

  std::string captionEnd_, subtitle_;
  double height_;  // of the inner area

 private:
  // Minimising hides the background picture, restoring shows it again; the
  // page keeps the size it loaded with.
  void KeepDesignSize();
  double designWidth_ = 0, designHeight_ = 0;
};

}  // namespace pkstub::wizard
