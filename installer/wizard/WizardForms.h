// The installer's windows: the wizard pages with their common frame, the
// notice before the setup, the splash, the background, the please-wait box,
// the error dialog, the folder dialog and the installer's message box.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "installer/setup/InstallEngine.h"
#include "installer/setup/SetupState.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/FileLists.h"
#include "platform/forms/Form.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Image.h"
#include "platform/forms/Label.h"
#include "platform/forms/OptionButton.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/ScrollBar.h"
#include "platform/forms/Shape.h"
#include "platform/forms/TextBox.h"
#include "platform/forms/Timer.h"

namespace pkstub::wizard {

using forms::CheckBox;
using forms::CommandButton;
using forms::Label;

// Message boxes of the installer. Results as the platform's: 1 OK, 6 Yes, 7 No.
enum BoxKind { kBoxWarning, kBoxQuestion, kBoxInformation };
inline constexpr int kIdOk = 1, kIdYes = 6, kIdNo = 7;
int Box(const std::string& text, BoxKind kind, const std::string& title);

class frmBox final : public forms::Form {
 public:
  frmBox(std::string text, BoxKind kind, std::string title);
  // Ends the box as a click on its button would.
  void Answer(int result);
  int Result() const { return result_; }
  std::string Text() const { return text_; }
  std::shared_ptr<CommandButton> Yes, No, Ok;

 protected:
  void Design() override;

 private:
  std::string text_;
  BoxKind kind_;
  int result_ = 0;
};

// The frame every wizard page shares: caption, header band with title and
// subtitle, side picture, separator, the three buttons and the timer that
// keeps the page above the background.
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

class frm01 final : public WizardPage {
 public:
  frm01();
  std::shared_ptr<forms::TextBox> Text3;
  std::shared_ptr<forms::OptionButton> Accept, Decline;  // Option1(0), Option1(1)

 protected:
  void DesignPage() override;
};

class frmComment final : public WizardPage {
 public:
  frmComment();
  std::shared_ptr<forms::TextBox> Text3;

 protected:
  void DesignPage() override;
};

class frm05 final : public WizardPage {
 public:
  frm05();
  std::shared_ptr<forms::PictureBox> Holder;
  std::vector<std::shared_ptr<CheckBox>> Rows;  // Check1(1..n)
  std::shared_ptr<forms::ScrollBar> VS;
  std::shared_ptr<Label> Description, AppSize, SystemSize;  // Label2(1), Label2(2), Label3(1)
  void UpdateSpaceNeeded();

 protected:
  void DesignPage() override;
  void Command1_Click() override;

 private:
  void RowClick(size_t i);
  void Scroll();
  bool listBusy_ = false;
};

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

class frm07 final : public WizardPage, public InstallPage {
 public:
  frm07();
  std::shared_ptr<Label> Stage, Item, Status;  // Label4(0), Label4(1), Status
  forms::Timer Timer2;

  void SetStage(const std::string& text) override;
  void SetItem(const std::string& text) override;
  void SetStatus(const std::string& text) override;
  void EnableCancel(bool enabled) override;
  int32_t AskError(const std::string& text) override;
  bool ConfirmAbort() override;
  void ShowSlide(const std::string& picturePath) override;
  void End() override;

 protected:
  void DesignPage() override;
  void Command3_Click() override;
};

class frm08 final : public WizardPage {
 public:
  frm08();
  std::shared_ptr<Label> ErrorTitle, ErrorText;  // Label2(0), Label4(2)

 protected:
  void DesignPage() override;
  void Command1_Click() override;
};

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

class frmIntro final : public forms::Form {
 public:
  frmIntro();
  std::shared_ptr<CommandButton> Later, Begin;  // Command1, Command2
  bool begin = false;

 protected:
  void Design() override;
};

class frm00 final : public forms::Form {
 public:
  frm00();

 protected:
  void Design() override;
};

class frmBack final : public forms::Form {
 public:
  frmBack();
  std::shared_ptr<forms::Image> Image1;

 protected:
  void Design() override;
};

class frmState final : public forms::Form {
 public:
  frmState();
  std::shared_ptr<Label> Label2;

 protected:
  void Design() override;
};

// The windows that live across pages.
struct Windows {
  std::shared_ptr<frmBack> back;
  std::shared_ptr<frm00> splash;
  std::shared_ptr<frmState> wait;
};
Windows& Shared();

// The Internet-zone offer of the finish page.
void ZoneOffer();

}  // namespace pkstub::wizard
