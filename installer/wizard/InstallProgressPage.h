// The page the install runs on: its stage, item and progress, its questions.
#pragma once

#include <string>

#include "installer/setup/InstallEngine.h"
#include "installer/wizard/WizardPage.h"
#include "platform/forms/Timer.h"

namespace pkstub::wizard {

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

}  // namespace pkstub::wizard
