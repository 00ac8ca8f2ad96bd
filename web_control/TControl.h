// The web-page installer control ("KV_ZMRT.TControl"): on a portal page it
// finds the installed main program through the "emo:" open command and then
// opens the page's project with it, or offers to download and start the
// installer the page names and looks for the program again once it has ended.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/forms/Image.h"
#include "platform/forms/Label.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/Timer.h"
#include "platform/forms/UserControl.h"

namespace kvzmrt {

// How the control starts and watches programs; tests put a recorder here.
struct ProcessHooks {
  // Program (Linux path) and its arguments; the process id, empty on failure.
  std::function<std::optional<int>(const std::string&, const std::vector<std::string>&)> start;
  std::function<bool(int)> running;
};
// Empty hooks restore the platform's processes.
void SetProcessHooks(ProcessHooks hooks);

class TControl final : public forms::UserControl {
 public:
  static constexpr const char* kProgId = "KV_ZMRT.TControl";

  TControl();
  ~TControl() override;

  const automation::TypeInfo& typeInfo() const override;

  bool FindInstalledPlanner();
  void ShowStatePanels();

  // The panel now in front (the error panel when shown), for hosts and tests.
  const std::shared_ptr<forms::PictureBox>& ShownPanel() const;

  std::string PlannerPath;
  std::string ProjectReference;
  std::string DownloadAddress;
  int32_t SetupProcessId = 0;

  std::shared_ptr<forms::Image> BGImage;
  std::shared_ptr<forms::PictureBox> HolderNotInstalled, HolderDownload, HolderInstallRunning, HolderAllOK, HolderError;
  std::shared_ptr<forms::Label> lblDLTimeModem, lblDLTimeISDN, lblDLTimeDSL, lblInstall;
  std::shared_ptr<forms::Label> lblProgress, lblCancelDownload;
  std::shared_ptr<forms::Label> lblOpenProject;
  std::shared_ptr<forms::Label> lblErrorText, lblBack;
  std::shared_ptr<forms::Image> Image1, Image7;
  std::shared_ptr<forms::Timer> tmrCheckSetup;

  // The link handlers, as a click on them runs them.
  void lblOpenProject_Click();
  void lblBack_Click();
  void tmrCheckSetup_Timer();

 protected:
  void Design() override;
  void Resize() override;
  void Show() override;

 private:
  std::shared_ptr<forms::PictureBox> Panel(const char* name);
  std::shared_ptr<forms::Label> Text(forms::Container& on, const char* name, const std::string& caption, double left,
                                     double top, double width, double height, forms::FontRef font);
  std::shared_ptr<forms::Label> Link(forms::Container& on, const char* name, const std::string& caption, double left,
                                     double top, uint32_t color);
  std::string PageValue(const char* name) const;
  void PageError(const std::string& secondLine);
  void ShowOnly(const std::shared_ptr<forms::PictureBox>& panel);
};

}  // namespace kvzmrt
