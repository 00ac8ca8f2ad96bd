// Asks for the name of a new folder inside the file dialog's folder and
// makes it; a name that cannot be a folder, or one that is taken, is said
// in the dialog, which stays.
#pragma once

#include <memory>
#include <string>

#include "platform/forms/CommandButton.h"
#include "platform/forms/Form.h"
#include "platform/forms/Label.h"
#include "platform/forms/TextBox.h"

namespace commdlg {

class NewFolderDialog final : public forms::Form {
 public:
  // `folder`: the program's path text of the folder to make it in.
  explicit NewFolderDialog(std::string folder);

  // Shows the dialog modally; the new folder's path, or empty when none was made.
  std::string Run(forms::HWND owner);

  // ---- what the user does (also for scripted answers) ----
  void Accept();
  void Cancel();

  const std::shared_ptr<forms::TextBox>& NameBox() const { return name_; }
  const std::shared_ptr<forms::CommandButton>& OkButton() const { return ok_; }
  const std::shared_ptr<forms::CommandButton>& CancelButton() const { return cancel_; }
  std::string StatusText() const;

 protected:
  void Design() override;

 private:
  void say(std::string text);

  std::string folder_, made_;
  std::shared_ptr<forms::TextBox> name_;
  std::shared_ptr<forms::CommandButton> ok_, cancel_;
  std::shared_ptr<forms::Label> status_;
};

}  // namespace commdlg
