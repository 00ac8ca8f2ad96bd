// The modal dialog in which the user chooses hardware-accelerated or
// software 3D rendering. The host selects and reads the option buttons;
// Continue and the close button both hide the form with the selection kept.
#pragma once

#include <map>
#include <memory>

#include "controls/services/DialogFrame.h"
#include "platform/forms/OptionButton.h"

namespace kevor {

class frmDevice final : public forms::Form {
 public:
  frmDevice();

  DialogFrame frame;
  std::map<int, std::shared_ptr<forms::OptionButton>> Option1;
  forms::ExtenderRef Command1;

 protected:
  void Design() override;

 private:
  void Form_Load();
  void Command1_Click();
};

}  // namespace kevor
