// The last page: what the install did, and what it could not do.
#pragma once

#include "installer/wizard/WizardPage.h"

namespace pkstub::wizard {

class frm08 final : public WizardPage {
 public:
  frm08();
  std::shared_ptr<Label> ErrorTitle, ErrorText;  // Label2(0), Label4(2)

 protected:
  void DesignPage() override;
  void Command1_Click() override;
  void Command2_Click() override;  // "Entfernen" of an incomplete install
};

// Removes the install of `manifest` without asking and tells how that went
// (`removed` on success, with what stayed); false when nothing was removed.
bool RemoveInstallAndTell(const std::string& manifest, const std::string& removed);

// The Internet-zone offer of the finish page.
void ZoneOffer();

}  // namespace pkstub::wizard
