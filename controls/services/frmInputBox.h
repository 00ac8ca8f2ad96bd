// The library's own modal input box: a prompt, one line of text, Apply and
// Close, in the shared dialog frame. Tag reads "1" after Apply with text,
// "0" otherwise; every button hides the form.
#pragma once

#include <memory>

#include "controls/services/DialogFrame.h"
#include "platform/forms/TextBox.h"

namespace kevor {

class frmInputBox final : public forms::Form {
 public:
  frmInputBox();

  DialogFrame frame;
  std::shared_ptr<forms::Label> Label1;
  std::shared_ptr<forms::TextBox> Text1;
  forms::ExtenderRef Command2, Command3;

 protected:
  void Design() override;

 private:
  void Form_Load();
  void Command2_Click();
  void Command3_Click();
};

}  // namespace kevor
