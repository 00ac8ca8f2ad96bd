// The language dialog: "Deutsch" or "English", continued with either hover
// button; hiding the dialog ends its modal wait.
#pragma once

#include <map>
#include <memory>

#include "platform/forms/Extender.h"
#include "platform/forms/Form.h"
#include "platform/forms/Image.h"
#include "platform/forms/Label.h"
#include "platform/forms/OptionButton.h"
#include "platform/forms/PictureBox.h"

namespace zimview {

class frmLanguage final : public forms::Form {
 public:
  frmLanguage();

  // Option1(1) is selected; false also when the options are gone.
  bool EnglishChosen() const;

  std::shared_ptr<forms::PictureBox> Picture1;
  std::shared_ptr<forms::Label> Label1, Label2, Label3;
  std::shared_ptr<forms::Image> Image1, Image2;
  std::map<int, std::shared_ptr<forms::OptionButton>> Option1;
  forms::ExtenderRef Beenden, Command1;

 protected:
  void Design() override;

 private:
  void Form_Load();
  void Command1_Click();
  void Beenden_Click();
};

}  // namespace zimview
