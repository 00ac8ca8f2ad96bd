// The web-page installer control ("KV_ZMRT.TControl"): on a portal page it
// finds the installed main program through the "emo:" open command and then
// opens the page's project with it, or offers to download and start the
// installer the page names and looks for the program again once it has ended.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/forms/Extender.h"
#include "platform/forms/Image.h"
#include "platform/forms/Label.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/Timer.h"
#include "platform/forms/UserControl.h"
#include "web_control/InstallerFolders.h"

namespace kvpublic {
class PublicHTTP;
}

namespace kvzmrt {

// Where installers may come from: HKEY_CURRENT_USER "Software\KEVOR\3D
// Zimmerix\KV_ZMRT", value "InstallerOrigins" (origins separated by blanks,
// commas or semicolons); the maker's address when absent.
inline constexpr const char* kSettingsKey = "Software\\KEVOR\\3D Zimmerix\\KV_ZMRT";
inline constexpr const char* kDefaultInstallerOrigins = "https://www.kevor.example";
std::string InstallerOrigins();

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
  // The class id pages name it by: <object classid="clsid:...">.
  static constexpr const char* kClsid = "{D6F1A2B3-5E7C-4A19-9B0D-2C8E4F6A7B31}";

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
  std::shared_ptr<kvpublic::PublicHTTP> HTTP;

  // The private folder the last download went to (empty before one); it is
  // removed when the installer started from it has ended.
  const std::filesystem::path& SetupFolder() const { return setupFolder_; }

  // The link handlers, as a click on them runs them.
  void lblInstall_Click();
  void lblCancelDownload_Click();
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
  void DownloadAndRunSetup(const std::string& url);
  void ShowSetupError(const std::string& text);
  void HTTP_OnDownloadProgress(int32_t maxBytesToRead, int32_t bytesReceived);
  void PlaceHTTP();
  void RemoveSetupFolder();

  forms::ExtenderRef httpSite_;
  int httpCookie_ = 0;
  bool downloading_ = false;
  std::filesystem::path setupFolder_;
  FolderLock setupLock_;
  // Handlers connected to other objects; declared last so they end first.
  forms::Connections links_;
};

}  // namespace kvzmrt
