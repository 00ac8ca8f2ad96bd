// The browser control backed by the web engine: the engine's picture drawn
// in the control's window below the notice strip, the window's mouse and
// keys handed to the engine, and the engine's navigations raised as the
// control's events. Only http and https navigate; the host may cancel any
// navigation (and start another one from inside the event). The controls a
// page places with <object> elements sit in their boxes inside the
// control's window, move as the page lays out and scrolls, and read the
// page's document; they go with the page.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/forms/Container.h"
#include "platform/forms/Control.h"
#include "platform/forms/Event.h"
#include "platform/forms/Extender.h"
#include "platform/pagehost/PageDocument.h"
#include "platform/webengine/BrowserControl.h"
#include "platform/webengine/EngineView.h"

namespace webengine {

using namespace win32;

class EngineBrowser final : public BrowserControl, public forms::Container, public EngineClient {
 public:
  EngineBrowser();
  ~EngineBrowser() override;
  void Unsite() override;

  void Navigate2(const std::string& url, const std::string& headers = {}) override;
  void GoBack() override;
  void GoForward() override;
  void Refresh() override;
  void Stop() override;

  // The address of the page shown, or of the one being fetched.
  const std::string& LocationURL() const override { return location_; }
  // The extra headers of the last navigation started here.
  const std::string& LastHeaders() const override { return headers_; }
  int Stops() const override { return stops_; }
  std::string LocationName() const override;
  // The notice shown above the page (a failure, a response not shown);
  // empty when there is none.
  const std::string& Notice() const override { return notice_; }
  void SetEnglish(bool english) override { english_ = english; }
  bool Busy() const override;
  // The engine could not be started (no display); the control stays blank.
  bool Available() const { return view_ != nullptr; }
  EngineView* View() { return view_.get(); }

  // The page's <object> elements where the page shows them now (window
  // pixels, the notice strip included), in document order, with their
  // <param> values. Updated as the page lays out and scrolls.
  struct PageObject {
    std::string classId;
    RECT box{};
    std::map<std::string, std::string> params;
  };
  const std::vector<PageObject>& PageObjects() const { return objects_; }
  // The value of the page's element of that name or id, for the names the
  // controls of pages read (kPageValueNames); nullopt when the page has none.
  std::optional<std::string> ElementValue(const std::string& name) const;
  forms::Event<> ObjectsMoved;
  // The controls placed for PageObjects(), in the same order (null where the
  // class is refused or unknown, or past the page's count).
  std::vector<forms::ExtenderRef> PageControls() const override;
  // The hosting program's object for the controls on its pages (see
  // PageDocument::External); null for none.
  void SetExternal(std::shared_ptr<automation::Dispatch> external) override { external_ = std::move(external); }

  // ---- Container: the page's controls, placed in pixels ----
  HWND ContainerWindow() const override { return hwnd_; }
  int16_t ContainerScaleMode() const override { return 3; }  // pixels
  forms::FontRef ContainerFont() const override { return font_; }
  forms::Form* OwningForm() const override { return ParentForm(); }

  bool WantsKey(int vk) const override;

 protected:
  const char* WindowClass() const override { return "FormsEngineBrowser"; }
  void OnPaint(HDC dc) override;
  void OnResized() override;
  void OnSited() override;
  LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  // ---- EngineClient ----
  bool Navigating(const Navigation& n) override;
  void Committed(const std::string& url) override;
  void FrameLoaded(const std::string& url, bool top) override;
  void Finished(const std::string& url) override;
  void Failed(const std::string& url, int status, const std::string& reason, FailCause cause) override;
  void NotShown(const std::string& url, const std::string& mimeType) override;
  void Progress(double fraction) override;
  void Damaged() override { Invalidate(); }
  void ProcessGone(PageEnd why) override;
  void ScriptBoxAsked(const ScriptBox& box, ScriptBoxAnswer answer) override;
  void OptionListAsked(const OptionList& list, OptionListAnswer answer) override;
  void FilesAsked(bool several, FilesAnswer answer) override;
  void LoginAsked(const LoginRequest& request, LoginAnswer answer) override;
  void ProxyRefused(const std::string& url) override;
  void NotLoaded(const std::string& url, const std::string& reason, FailCause cause, bool frame) override;
  void ObserverMessage(const std::string& text) override;
  std::string Resending(const Navigation& n) override;

  void ShowPageBefore();
  std::string FailureText(const std::string& url, int status, const std::string& reason, FailCause cause) const;
  bool ResendAgreed(const std::string& url);
  void SetNotice(const std::string& notice);
  int NoticeHeight() const;
  void FitView();
  // Creates, moves and hides the controls of the page's objects.
  void PlaceObjects();
  void RemoveObjects();
  std::string Say(const std::string& german, const std::string& english) const { return english_ ? english : german; }

  std::unique_ptr<EngineView> view_;
  std::string location_, headers_;
  std::string shown_;  // the address of the page last committed
  // A navigation started here whose BeforeNavigate2 was raised already.
  std::string approved_;
  bool requested_ = false;  // started here and not finished yet
  bool failed_ = false;     // the notice tells of a load that failed over the page shown
  // The address (and headers) of that load, for Reload; whether it failed
  // in its page's body, with the page shown before behind it.
  std::string failedUrl_, failedHeaders_;
  bool failedInBody_ = false;
  // The script boxes of the page shown so far, and whether it stopped them.
  int boxesShown_ = 0;
  bool boxesStopped_ = false;
  // While BeforeNavigate2 of a navigation of the page runs: the address
  // (and headers) a handler navigates it to instead, in the same frame.
  struct Instead {
    std::string url, headers;
  };
  std::optional<Instead>* resend_ = nullptr;
  // The host's navigation until it commits or fails: one that a hung page
  // process took with it is started again once that process is ended.
  std::optional<Instead> hostLoad_;
  // While the host handles a completion event (its handler may pump the
  // loop, as the news list's download does), a page's boxes wait for its
  // end: they open from the loop, never inside the handler's wait.
  int raising_ = 0;
  std::vector<std::function<void()>> waitingBoxes_;
  void RaiseCompletion(const std::string& url, bool navigate, bool document);
  void Go(const std::string& url, const std::string& headers);
  int stops_ = 0;
  std::string notice_;
  bool english_ = false;
  std::vector<PageObject> objects_;
  std::map<std::string, std::string> values_;

  // The shown page as its controls read it.
  class Document final : public pagehost::PageDocument {
   public:
    explicit Document(const EngineBrowser& b) : b_(b) {}
    std::string Url() const override { return b_.location_; }
    std::optional<std::string> ElementValue(std::string_view name) const override {
      return b_.ElementValue(std::string(name));
    }
    std::shared_ptr<automation::Dispatch> External() const override { return b_.external_; }

   private:
    const EngineBrowser& b_;
  };
  std::shared_ptr<automation::Dispatch> external_;
  Document document_{*this};
  struct Embedded {
    std::string classId;
    forms::ExtenderRef site;
    RECT given{};  // the box it was last given, in the window
  };
  std::vector<Embedded> placed_;
};

}  // namespace webengine
