// The modal dialog in which the user edits the size, the height above the
// floor and the rotation of a furnishing object. The host fills and reads
// the five boxes; Tag reads "1" after Apply and "0" after Close.
#pragma once

#include <map>
#include <memory>

#include "controls/services/DialogFrame.h"
#include "platform/forms/TextBox.h"

namespace kevor {

class frmSize final : public forms::Form {
 public:
  frmSize();

  DialogFrame frame;
  std::shared_ptr<forms::TextBox> Text1, Text2, Text3, Text4, Text5;
  std::shared_ptr<forms::Label> Label1, Label3, Label4;
  std::map<int, std::shared_ptr<forms::Label>> Label5;
  forms::ExtenderRef Command2, Command3;

 protected:
  void Design() override;

 private:
  void Form_Load();
  void Close();
  void Apply();
};

}  // namespace kevor
