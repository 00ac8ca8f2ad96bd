// The page where the person chooses the components and sees the space they need.
#pragma once

#include <memory>
#include <vector>

#include "installer/wizard/WizardPage.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/ScrollBar.h"

namespace pkstub::wizard {

using forms::CheckBox;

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

}  // namespace pkstub::wizard
