// The main window: two rows of menu bars with the tool combo boxes, the 3D
// view, the portal browser, the start picture and the status and news bar.
// Loading builds every text in the chosen language (and runs again after a
// language change); the first activation opens the portal's start page;
// unloading stops a render, offers to save and releases the 3D view.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/forms/ComboBox.h"
#include "platform/forms/Extender.h"
#include "platform/forms/Form.h"
#include "platform/forms/Image.h"
#include "platform/forms/Label.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/Shape.h"
#include "platform/forms/Timer.h"
#include "platform/webengine/BrowserControl.h"
#include "shell/Settings.h"

namespace zimview {

class frmMain final : public forms::Form {
 public:
  explicit frmMain(Settings settings = Settings::Load(), std::string rawCommandLine = {});

  // ---- window state (0 when loaded, only ever set to 1) ----
  uint8_t WindowStarted = 0;
  uint8_t PortalOpened = 0;
  uint8_t ProjectViewOpened = 0;
  // The browser holds no portal page: its last navigation failed, or a
  // language change blanked it. The FILE menu's portal item then navigates.
  bool PageMissing = false;

  // ---- controls ----
  std::shared_ptr<forms::Image> Image2;
  std::shared_ptr<forms::Label> Label1;
  std::map<int, std::shared_ptr<forms::Image>> Image1;
  // KVM(1) to KVM(14); null where the control library is missing.
  forms::ExtenderRef& KVM(int i) { return kvm_.at(i); }
  const forms::ExtenderRef& KVM(int i) const { return kvm_.at(i); }
  std::shared_ptr<forms::ComboBox> Combo1, Combo2, Combo3, Combo4;
  forms::ExtenderRef KV3D;  // null until the 3D control's library provides it
  std::shared_ptr<forms::Shape> Shape1;
  // The portal browser; its engine is loaded with the first page.
  std::shared_ptr<webengine::BrowserControl> Browser;
  std::shared_ptr<forms::PictureBox> Picture4;
  std::map<int, std::shared_ptr<forms::PictureBox>> Navi;
  std::shared_ptr<forms::PictureBox> Picture1, Picture2, Picture3;
  std::map<int, std::shared_ptr<forms::Label>> Label2;

  // ---- the loading step, also run after a language change ----
  void Form_Load();
  // ---- public method: opens a project in the 3D view; false when it did not open ----
  bool LoadFile(const std::string& FileName);
  // Whether a project has opened in the 3D view.
  bool ProjectOpen() const { return projectOpen_; }
  // A project link of a portal page (or the page's installer control): opens in the 3D view.
  void OpenProjectLink(const std::string& url);
  // ---- portal browser ----
  // A portal page: the German form, or the translated one in English where
  // the page has an English tail.
  std::string PortalPage(const std::string& query, const char* englishTail) const;
  void Label2_Click(int index);
  void Navi_Click(int index);
  // ---- menus: an item of a bar (OnMenueClick), the about text ----
  void Menu_Click(int bar, int index);
  std::string AboutText() const;

  // ---- layout and view switches ----
  void Form_Resize();
  void ShowBrowserView();
  void Show3DView();
  // After an open from the FILE menu or a link, with the view's answer;
  // whether the project opened.
  bool AfterOpen(const automation::Variant& answer);
  // Minimises the window; it comes back maximised.
  void Minimise();
  // True while the window is minimised.
  bool Minimised() const;

  // ---- news ticker in the status bar KVM7 ----
  struct NewsItem {
    std::string Text;
    std::string Link;  // empty: the entry has no link
    int32_t StartX = 0, EndX = 0;  // pixel range in TickerText, plus 25
  };
  std::vector<NewsItem> NewsItems;  // entry i is NewsItems[i - 1]
  int32_t NewsCount = 0;
  std::string TickerText;
  int32_t TickerPos = 0;     // character (from 1) the caption starts at; 0 = start again
  int32_t TickerOffset = 0;  // pixels scrolled out, 0 or negative
  bool TickerBusy = false;
  forms::Timer Timer1;
  void LoadNewsTicker();
  void ScrollNewsTicker();
  // The entry (from 1) under a position of the bar's title; 0 none.
  int32_t FindNewsLink(float X) const;

  const Settings& settings() const { return settings_; }

 protected:
  void Design() override;

 private:
  void DesignBars();
  void DesignToolBars();
  void DesignView();
  void DesignBrowserBars();
  void ConnectEvents();
  void ConnectMenus();
  void ConnectBrowser();
  void NavigatePortal(const std::string& url);
  void Browser_BeforeNavigate2(const std::string& URL, const std::string& Headers, bool& Cancel);
  void Browser_NavigateComplete2(const std::string& URL);
  void Browser_NavigateError();
  void Browser_ProgressChange(int32_t Progress, int32_t ProgressMax);
  // The browser over the view's frame, or only its notice strip at the
  // frame's top while no page is shown.
  void PlaceBrowser();
  void KeepMenusInFront();
  void FocusPage();
  void ConnectNews();
  void Timer1_Timer();
  void KVM7_Event(int event, std::vector<automation::Variant>& args);
  void HideListsExcept(int keep, int last);
  void KVM_Click(int n);
  void FileCommand(int index);
  void HelpCommand(int index);
  void SetTexts();
  void FlowCategoryLabels();
  void SetMenus();
  void SetCursors();
  void Form_Activate();
  void Form_Click();
  void Form_Unload(int16_t& Cancel);
  void Image1_Click(int index);
  void Combo_Click(int box);
  void SelectQuietly(forms::ComboBox& box, int32_t entry);
  void KV3D_Event(int number, std::vector<automation::Variant>& args);

  Settings settings_;
  std::string rawCommandLine_;
  std::array<forms::ExtenderRef, 15> kvm_{};
  std::u32string tickerChars_;  // TickerText by character
  std::string projectLine_;     // the status bar's line of the open project; empty: none
  bool projectOpen_ = false;    // a project opened in the 3D view
  bool noticeOnly_ = false;     // the browser shows only its notice strip
  bool pageTakesKeys_ = false;  // the page the person asked for gets the keyboard when it arrives
  std::optional<std::string> statusBefore_;  // the status bar's caption before a page began loading
  bool tickerBefore_ = false;   // the ticker ran when it began
  bool projectOpening_ = false; // a page's project is loading or its message is open
  int pageLinksFailed_ = 0;      // the page's project links that did not open
  bool pageLinksStopped_ = false; // the person asked for no more of the page's project links
  bool newsLoading_ = false;    // the news list is being downloaded
  bool newsAgain_ = false;      // and a page completed meanwhile
  // Handlers connected to other objects; declared last so they end first.
  forms::Connections links_;
};

}  // namespace zimview
