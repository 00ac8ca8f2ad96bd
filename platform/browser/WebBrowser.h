// The web-browser control as its host sees it: navigation calls, the address
// shown, history, and the navigation events. Pages are fetched through the
// process's reader, laid out by a PageView and drawn in the control's
// window; links are followed on a click, the wheel and the keys scroll.
// What a response is decides what is shown: HTML as a page, plain text as
// text; anything else is not shown (a notice in the page area, the page
// before it kept). A link's fragment scrolls to its anchor, and the history
// keeps each page's scroll position.
// No script runs and frames are not shown: a page is one document, and the
// object that raises the events is the control itself. The controls a page
// places with <object> elements sit in their boxes inside the control's
// window and see the page's document; they go with the page.
#pragma once

#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "platform/pagehost/PageDocument.h"
#include "platform/browser/PageView.h"
#include "platform/forms/Container.h"
#include "platform/forms/Control.h"
#include "platform/forms/Extender.h"
#include "platform/forms/Event.h"
#include "platform/net/Reader.h"

namespace browser {

using namespace win32;
using namespace pagehost;

class WebBrowser final : public forms::Control, public forms::Container {
 public:
  WebBrowser();
  ~WebBrowser() override;
  std::string TypeName() const override { return "WebBrowser"; }
  void Unsite() override;

  void Navigate(const std::string& url) { Navigate2(url); }
  // headers: extra request header lines ("Name: value", CR LF separated).
  void Navigate2(const std::string& url, const std::string& headers = {});
  // Without an entry to go to, these do nothing.
  void GoBack();
  void GoForward();
  // Fetches the page shown again (no navigation events).
  void Refresh();
  // Stops the fetches of the page and of its pictures and style sheets.
  void Stop();

  // The address of the page shown, or of the one being fetched.
  const std::string& LocationURL() const { return location_; }
  // The page's title.
  const std::string& LocationName() const { return page_.Title(); }
  const std::string& LastHeaders() const { return headers_; }
  // The notice shown at the top of the page area (a response not shown, a
  // page cut); empty when there is none.
  const std::string& Notice() const { return notice_; }
  // The notices speak English from the next one on (German by default).
  void SetEnglish(bool english) { english_ = english; }
  bool Busy() const { return pageRead_ != 0 || arrived_ || !resources_.empty(); }
  int Stops() const { return stops_; }
  // History: the addresses visited, and the index of the one shown.
  const std::vector<std::string>& History() const { return history_; }
  size_t HistoryIndex() const { return position_ ? position_ - 1 : 0; }

  // Bytes of decoded pixels the pictures of a page may hold together
  // (browser::kPagePictureBudget unless set).
  int64_t PictureBudget() const { return page_.PictureBudget(); }
  void SetPictureBudget(int64_t bytes) { page_.SetPictureBudget(bytes); }

  // Scrolling of a page taller than the control (pixels from the top).
  int ScrollTop() const { return scrollY_; }
  void ScrollTo(int y);
  int ContentHeight() const { return page_.ContentHeight(); }

  // BeforeNavigate2(URL, Headers, Cancel): a handler may cancel the
  // navigation and may start another one from inside.
  // The hosting program's object for the controls on its pages (see
  // PageDocument::External); null for none.
  void SetExternal(std::shared_ptr<automation::Dispatch> external) { external_ = std::move(external); }

  forms::Event<const std::string&, const std::string&, bool&> BeforeNavigate2;
  forms::Event<const std::string&> NavigateComplete2;
  forms::Event<const std::string&, int32_t /*StatusCode*/> NavigateError;

  bool WantsKey(int vk) const override;

  // The controls of the page's <object> elements in document order (null
  // where the class is unknown or no control).
  std::vector<forms::ExtenderRef> PageObjects() const;

  // ---- Container: the page's controls, placed in pixels ----
  HWND ContainerWindow() const override { return hwnd_; }
  int16_t ContainerScaleMode() const override { return 3; }  // pixels
  forms::FontRef ContainerFont() const override { return font_; }
  forms::Form* OwningForm() const override { return ParentForm(); }

 protected:
  const char* WindowClass() const override { return "FormsWebBrowser"; }
  void OnPaint(HDC dc) override;
  void OnResized() override;
  void OnSited() override;
  LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  HCURSOR DefaultCursor() const override;

 private:
  enum class Step { New, Back, Forward };
  void Go(const std::string& url, const std::string& headers, Step step);
  void Fetch(const std::string& url, const std::string& headers, bool quiet);
  void PageArrived(const net::ReadState& s, const std::string& url, bool quiet);
  void ShowArrived();
  void FetchResource(const std::string& url, bool styleSheet);
  void ResourceArrived(const net::ReadState& s);
  void StyleSheetProgress(const net::ReadState& s);
  // The notice the shown page calls for: it came late, or it was cut.
  std::string PageNotice() const;
  void Relayout();
  void FollowLink(const std::string& url);
  bool ShowPage(const std::string& html, const std::string& url);
  // Takes back the navigation that brought a response not shown, and says why.
  void Refuse(const std::string& notice);
  void SetNotice(const std::string& notice);
  std::string Say(const char* german, const char* english) const { return english_ ? english : german; }
  std::string NotShown(const std::string& type) const;
  // Scrolls to where the page should stand: its anchor or its saved place.
  int TargetY() const;
  void ScrollView(int y);
  void ClearPage();
  // Creates, moves and hides the controls of the page's objects after a
  // layout or a scroll.
  void PlaceObjects();
  void RemoveObjects();
  // The page lies below the notice strip, when there is one.
  int NoticeHeight() const;
  int ViewHeight() const { return PixelRect().height() - NoticeHeight(); }
  int ViewScroll() const { return scrollY_ - NoticeHeight(); }
  int MaxScroll() const;

  // The shown page as its controls read it.
  class Document final : public PageDocument {
   public:
    Document(const PageView& page, const std::shared_ptr<automation::Dispatch>& external)
        : page_(page), external_(external) {}
    std::string Url() const override { return page_.Address(); }
    std::optional<std::string> ElementValue(std::string_view name) const override { return page_.ElementValue(name); }
    std::shared_ptr<automation::Dispatch> External() const override { return external_; }

   private:
    const PageView& page_;
    const std::shared_ptr<automation::Dispatch>& external_;
  };

  PageView page_;
  std::shared_ptr<automation::Dispatch> external_;
  Document document_{page_, external_};
  struct Embedded {
    std::string classId;
    forms::ExtenderRef site;
    RECT given{};  // the box it was last given, in the window
  };
  std::vector<Embedded> objects_;
  std::shared_ptr<net::Reader> reader_;
  net::ReadId pageRead_ = 0;
  struct Resource {
    std::string url;
    bool styleSheet = false;
    int64_t bytes = 0;  // arrived so far
  };
  std::map<net::ReadId, Resource> resources_;
  // A page that arrived, shown from the loop rather than from inside the
  // reader's notification, so that handlers of the events may wait for
  // reads of their own.
  struct Arrival {
    bool ok = false;
    int32_t status = 0;
    std::string url, text, contentType;
    std::string address;  // after redirects
    bool quiet = false;
    bool late = false;  // the read ended at its deadline; text is what came
  };
  std::optional<Arrival> arrived_;
  std::string partial_;  // of the page being read
  bool late_ = false;    // the page shown ended at its deadline
  // When the pictures and style sheets of the shown page end.
  win::TimePoint resourcesUntil_{};
  std::string location_, headers_;
  std::vector<std::string> history_;
  std::vector<int> scrolls_;  // the scroll position each entry was left at
  size_t position_ = 0;  // index of the current entry + 1; 0 none
  // What a navigation changed, restored when its response is not shown.
  struct Before {
    std::string location, headers;
    std::vector<std::string> history;
    std::vector<int> scrolls;
    size_t position = 0;
  };
  std::optional<Before> before_;
  // Where the arriving page is to stand, kept through the layouts of its
  // pictures and style sheets until the user scrolls.
  struct Target {
    std::optional<std::string> anchor;
    int y = 0;
    bool fresh = false;  // a new entry: a redirect's fragment names its anchor
  };
  std::optional<Target> target_, arriving_;
  std::string notice_;
  bool english_ = false;
  int scrollY_ = 0;
  int stops_ = 0;
};

}  // namespace browser
