// The portal browser's side of the main window: page addresses in both
// languages, the client marker on every request with a query, project links
// opened in the 3D view, the category and navigation bars.
#include <algorithm>

#include "controls/widgets/KVPicMenue.h"
#include "platform/forms/BoxStop.h"
#include "platform/forms/Screen.h"
#include "platform/text/Strings.h"
#include "platform/win/Input.h"
#include "shell/ControlHost.h"
#include "shell/PortalExternal.h"
#include "shell/frmMain.h"
#include "shell/modLanguage.h"

namespace zimview {

namespace {

struct Category {
  const char* query;
  const char* englishTail;
};

constexpr Category kCategories[8] = {
    {"modul=210", "%2findex.php4%3fmodul%3d210"},
    {"modul=201&typ=0", "%2findex.php4%3fmodul%3d201%26typ=0"},
    {"modul=201&typ=2", "%2findex.php4%3fmodul%3d201%26typ=2"},
    {"modul=201&typ=3", "%2findex.php4%3fmodul%3d201%26typ=3"},
    {"modul=201&typ=4", "%2findex.php4%3fmodul%3d201%26typ=4"},
    {"modul=201&typ=1", "%2findex.php4%3fmodul%3d201%26typ=1"},
    {"modul=201&grund=1", "%2findex.php4%3fmodul%3d201%26grund=1"},
    {"modul=201&geo=1", "%2findex.php4%3fmodul%3d201%26geo=1"},
};

constexpr const char* kHeader = "Referer: zimmerix";


}  // namespace

std::string frmMain::PortalPage(const std::string& query, const char* englishTail) const {
  if (!English() || !englishTail) return settings_.PortalAddress + "/index.php4?" + query;
  std::string address;
  for (char c : settings_.PortalAddress) {
    if (c == ':') address += "%3a";
    else if (c == '/') address += "%2f";
    else address += c;
  }
  return settings_.TranslationServiceURL + "?lp=de_en&trurl=" + address + englishTail;
}

void frmMain::NavigatePortal(const std::string& url) {
  CarryOn([&] { Browser->Navigate2(url, kHeader); });
}

void frmMain::ConnectBrowser() {
  // The web-page control on a portal page opens its project here, as the
  // page's project links do, instead of starting a second program.
  Browser->SetExternal(std::make_shared<PortalExternal>([this](const std::string& reference) {
    OpenProjectLink(reference);
  }));
  Browser->BeforeNavigate2.connect(
      links_, [this](const std::string& url, const std::string& headers, bool& cancel) { Browser_BeforeNavigate2(url, headers, cancel); });
  Browser->NavigateComplete2.connect(links_, [this](const std::string& url) { Browser_NavigateComplete2(url); });
  Browser->NavigateError.connect(links_, [this](const std::string&, int32_t) { Browser_NavigateError(); });
  Browser->ProgressChange.connect(links_, [this](int32_t progress, int32_t most) { Browser_ProgressChange(progress, most); });
  for (auto& [i, label] : Label2) label->Click.connect(links_, [this, i = i] { Label2_Click(i); });
  for (auto& [i, navi] : Navi) navi->Click.connect(links_, [this, i = i] { Navi_Click(i); });
}

void frmMain::Browser_BeforeNavigate2(const std::string& URL, const std::string& Headers, bool& Cancel) {
  std::string url = URL;
  // 1. Every request with a query carries the client marker.
  if (url.find('?') != std::string::npos && url.find("client=zimmerix") == std::string::npos &&
      url.find("%26client%3dzimmerix") == std::string::npos) {
    PortalOpened = 1;
    Cancel = true;
    url += English() ? "%26client%3dzimmerix" : "&client=zimmerix";
    CarryOn([&] { Browser->Navigate2(url, Headers); });
  }
  // 2. Project links (a project file or its packed form) open in the 3D view.
  if (text::EndsWithAsciiNoCase(url, ".emo") || text::EndsWithAsciiNoCase(url, ".zuv")) {
    Cancel = true;
    OpenProjectLink(url);
  }
}

void frmMain::OpenProjectLink(const std::string& url) {
  PortalOpened = 1;
  // One project of a page at a time: while one loads or its message is
  // open (the load pumps the loop, where the page runs on), the page's
  // further project links are dropped, so its boxes never nest.
  if (projectOpening_ || pageLinksStopped_) return;
  projectOpening_ = true;
  // From the page's second failed link on, the view's boxes offer to stop
  // the page's further project links until another page opens.
  bool opened = false;
  {
    const forms::BoxStop offer(pageLinksFailed_ > 0);
    opened = LoadFile(url);
    if (offer.Asked()) pageLinksStopped_ = true;
  }
  if (!opened) ++pageLinksFailed_;
  projectOpening_ = false;
  // A project that did not open (the view has said why) leaves the person on the page.
  if (!opened) ShowBrowserView();
}

void frmMain::Browser_NavigateComplete2(const std::string& URL) {
  if (URL == "about:blank") return;
  PageMissing = false;
  pageLinksFailed_ = 0;
  pageLinksStopped_ = false;
  if (noticeOnly_) {
    noticeOnly_ = false;
    PlaceBrowser();
  }
  if (KV3D) CarryOn([&] { KV3D->SetVisible(false); });
  for (int n : {13, 14})
    if (KVM(n)) CarryOn([&] {
        KVM(n)->SetVisible(true);
        KVM(n)->ZOrder(0);
      });
  CarryOn([&] {
    Browser->SetVisible(true);
    Browser->ZOrder(0);
  });
  // A page asked for while the browser was hidden or not yet made.
  if (pageTakesKeys_) {
    pageTakesKeys_ = false;
    FocusPage();
    pageTakesKeys_ = false;
  }
  KeepMenusInFront();
  LoadNewsTicker();
  // A reload that completed while the list downloads leaves the timer to
  // the download's end.
  if (newsLoading_) return;
  Timer1.SetEnabled(true);
  if (statusBefore_) tickerBefore_ = true;  // the load's end starts it again
}

// An open item list stays above what a page's loads bring to the front, as
// a pop-up menu would.
void frmMain::KeepMenusInFront() {
  for (int n = 1; n <= 9; ++n) {
    const auto& bar = KVM(n);
    if (!bar) continue;
    // A bar with its list open is higher than its title.
    int32_t title = 0;
    CarryOn([&] { title = bar->getId(kevor::KVPicMenue::DispId::TitleHeight).toI4(); });
    if (title > 0 && bar->Visible() && bar->PixelRect().height() > title) CarryOn([&] { bar->ZOrder(0); });
  }
}

// The page is hidden and the start picture shown; the browser's notice,
// which says why the page is missing, stays in a strip above them.
void frmMain::Browser_NavigateError() {
  PageMissing = true;
  CarryOn([&] {
    Picture4->SetVisible(true);
    Picture4->ZOrder(0);
  });
  if (Browser->Notice().empty()) {
    CarryOn([&] { Browser->SetVisible(false); });
    KeepMenusInFront();
    return;
  }
  noticeOnly_ = true;
  if (Browser->Left() < forms::ScreenWidth() / 15) PlaceBrowser();  // not while the 3D view is shown
  CarryOn([&] {
    Browser->SetVisible(true);
    Browser->ZOrder(0);
  });
  KeepMenusInFront();
}

// A page that loads shows how far it is in the status bar; the ticker
// waits meanwhile and the bar's line comes back when the page is in.
void frmMain::Browser_ProgressChange(int32_t Progress, int32_t ProgressMax) {
  const auto& bar = KVM(7);
  if (!bar) return;
  using Bar = kevor::KVPicMenue::DispId;
  if (Progress >= 0 && ProgressMax > 0) {
    if (!statusBefore_) {
      CarryOn([&] { statusBefore_ = bar->getId(Bar::Caption).toString(); });
      if (!statusBefore_) statusBefore_ = std::string();
      tickerBefore_ = Timer1.Enabled();
    }
    Timer1.SetEnabled(false);
    const std::string line = (English() ? "Loading page: " : "Seite wird geladen: ") +
                             std::to_string(std::clamp(Progress * 100 / ProgressMax, 0, 100)) + " %";
    PutPropId(bar, Bar::Caption, automation::Variant(line));
    return;
  }
  if (!statusBefore_) return;
  PutPropId(bar, Bar::Caption, automation::Variant(*statusBefore_));
  statusBefore_.reset();
  if (tickerBefore_) Timer1.SetEnabled(true);
}

// The keyboard to the page the person asked for, so that its keys (Page
// Down, the arrows) work without a click into it, now and again when the
// page arrives; keys with Alt go to the window first as ever.
void frmMain::FocusPage() {
  pageTakesKeys_ = true;
  CarryOn([&] {
    if (Browser->Visible()) win::SetFocus(Browser->PageWindow());
  });
}

void frmMain::Label2_Click(int index) {
  if (index < 0 || index > 7) return;
  ShowBrowserView();
  NavigatePortal(PortalPage(kCategories[index].query, kCategories[index].englishTail));
  PortalOpened = 1;
  FocusPage();
}

void frmMain::Navi_Click(int index) {
  switch (index) {
    case 0: ShowBrowserView(); CarryOn([&] { Browser->GoBack(); }); FocusPage(); break;
    case 1: ShowBrowserView(); CarryOn([&] { Browser->GoForward(); }); FocusPage(); break;
    case 2: ShowBrowserView(); CarryOn([&] { Browser->Refresh(); }); FocusPage(); break;
    case 3: ShowBrowserView(); CarryOn([&] { Browser->Stop(); }); FocusPage(); break;
    case 4:
      ShowBrowserView();
      NavigatePortal(PortalPage("modul=201&pre=true", nullptr));
      FocusPage();
      break;
    case 5:
      for (int n : {13, 14})
        if (KVM(n)) CarryOn([&] { KVM(n)->SetVisible(false); });
      CarryOn([&] { Browser->Move(forms::ScreenWidth() / 15, forms::ScreenHeight() / 15); });
      if (KV3D) CarryOn([&] {
          KV3D->SetVisible(true);
          KV3D->ZOrder(0);
        });
      if (!ProjectViewOpened) CarryOn([&] {
          Picture4->SetVisible(true);
          Picture4->ZOrder(0);
        });
      break;
    default: break;
  }
}

}  // namespace zimview
