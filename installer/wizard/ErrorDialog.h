// "Possible install problems": the question after an error, and the list of the errors at the end.
#pragma once

#include <memory>

#include "platform/forms/CommandButton.h"
#include "platform/forms/Form.h"
#include "platform/forms/Label.h"
#include "platform/forms/OptionButton.h"
#include "platform/forms/TextBox.h"

namespace pkstub::wizard {

using forms::CommandButton;
using forms::Label;

class frmError final : public forms::Form {
 public:
  frmError();
  std::shared_ptr<Label> ErrorLabel;
  std::shared_ptr<forms::OptionButton> Option1[3];
  std::shared_ptr<forms::TextBox> Text1;
  std::shared_ptr<CommandButton> Command1;

 protected:
  void Design() override;
};

}  // namespace pkstub::wizard
