// The windows before and around the pages: the notice before the setup,
// the splash, the background picture and the please-wait box.
#pragma once

#include <memory>

#include "platform/forms/CommandButton.h"
#include "platform/forms/Form.h"
#include "platform/forms/Image.h"
#include "platform/forms/Label.h"

namespace pkstub::wizard {

using forms::CommandButton;
using forms::Label;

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

}  // namespace pkstub::wizard
