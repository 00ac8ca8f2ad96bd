// The order of the wizard's pages and the start's windows on the forms.
#pragma once

#include <cstdint>
#include <functional>

#include "installer/setup/Startup.h"
#include "platform/forms/Form.h"

namespace pkstub::wizard {

// Shows the page modeless (behind the please-wait box when asked) and
// pumps events until the page has set its result; returns it and sets
// PageResult back to pending.
int32_t RunWizardPage(forms::Form& page, bool withWaitBox);

// Told of every page RunWizardPage shows (tests drive the pages from here).
void SetPageShownHook(std::function<void(forms::Form&)> hook);

// Which links the chosen components ask for, the default folder, and the
// target page when it is needed (2 without showing it otherwise).
int32_t ShowTargetPage();

// Licence, notes, components, target, install, finish and the error list.
void RunPageSequence();

// The start's windows: message boxes, the notice, splash and background.
class FormsStartupUi final : public StartupUi {
 public:
  void Warn(const std::string& text, const std::string& title) override;
  bool Intro() override;
  void ShowSplash() override;
  void CloseSplash() override;
  bool ShowBackground(const std::string& path) override;
  void OfferRemoval(const UnfinishedInstall& install) override;
};

// Closes the windows that live across pages.
void CloseSharedWindows();

}  // namespace pkstub::wizard
