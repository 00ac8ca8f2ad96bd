// The licence page and the page of the setup's notes.
#pragma once

#include <memory>

#include "installer/wizard/WizardPage.h"
#include "platform/forms/OptionButton.h"
#include "platform/forms/TextBox.h"

namespace pkstub::wizard {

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

}  // namespace pkstub::wizard
