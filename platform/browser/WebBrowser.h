// The web-browser control as its host sees it: navigation calls, the
// address shown, and the navigation events. This control keeps the address
// and the history; it does not fetch or draw pages yet (it shows a blank
// page).
#pragma once

#include <string>
#include <vector>

#include "platform/forms/Control.h"
#include "platform/forms/Event.h"

namespace browser {

using namespace win32;

class WebBrowser final : public forms::Control {
 public:
  std::string TypeName() const override { return "WebBrowser"; }

  void Navigate(const std::string& url);
  // headers: extra request header lines ("Name: value", CR LF separated).
  void Navigate2(const std::string& url, const std::string& headers = {});
  void GoBack();
  void GoForward();
  void Refresh() {}
  void Stop() { ++stops_; }

  const std::string& LocationURL() const { return location_; }
  const std::string& LastHeaders() const { return headers_; }
  int Stops() const { return stops_; }

  // BeforeNavigate2(URL, Headers, Cancel): a handler may cancel the navigation.
  forms::Event<const std::string&, const std::string&, bool&> BeforeNavigate2;
  forms::Event<const std::string&> NavigateComplete2;
  forms::Event<const std::string&, int32_t /*StatusCode*/> NavigateError;

 protected:
  const char* WindowClass() const override { return "FormsWebBrowser"; }
  void OnPaint(HDC dc) override;

 private:
  void go(const std::string& url, const std::string& headers, bool record);

  std::string location_, headers_;
  std::vector<std::string> history_;
  size_t position_ = 0;  // index of the current entry + 1; 0 none
  int stops_ = 0;
};

}  // namespace browser
