// The page of the install folder and the links, and its folder dialog.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "installer/wizard/WizardPage.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/FileLists.h"
#include "platform/forms/TextBox.h"

namespace pkstub::wizard {

using forms::CheckBox;

class frm06 final : public WizardPage {
 public:
  frm06();
  std::shared_ptr<CheckBox> Check1, Check2, Check3;
  std::shared_ptr<forms::ComboBox> Combo1;
  std::shared_ptr<Label> Label3;
  std::shared_ptr<forms::TextBox> Text1;
  std::shared_ptr<CommandButton> Command4;
  void FillCombo();

 protected:
  void DesignPage() override;
  void Command1_Click() override;
};

// Why the desktop could not start programs installed into `folder`: the
// character of its path on this system that no launcher takes ("%", which
// the launchers read as a field code, "\\", which the drive names cannot
// carry, and '"', which the program's command line removes), or a control
// character; empty when the folder can be used.
std::string UnusableInstallDir(std::string_view folder);
// Why the folder cannot hold the install (a part longer than a name may be,
// or too long for the files below it); empty when it can.
std::string InstallDirTooLong(std::string_view folder);

class frmPath final : public forms::Form {
 public:
  explicit frmPath(frm06& page);
  std::shared_ptr<forms::TextBox> txtPath;
  std::shared_ptr<forms::DriveListBox> drvDrives;
  std::shared_ptr<forms::DirListBox> dirDirs;
  std::shared_ptr<CommandButton> cmdOK, cmdCancel;
  void Ok();

 protected:
  void Design() override;

 private:
  frm06& page_;
};

}  // namespace pkstub::wizard
