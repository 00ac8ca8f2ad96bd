// The browser control as its host sees it: navigation, the page's state and
// the events, without the engine behind it. The engine's control
// (EngineBrowser, in libkv_webengine.so, which links the web engine and
// GTK) implements it; programs that must start without the engine hold a
// BrowserLoader's control, which loads that library when the first page is
// to be shown.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/automation/Dispatch.h"
#include "platform/forms/Control.h"
#include "platform/forms/Event.h"
#include "platform/forms/Extender.h"
#include "platform/gdi/Gdi.h"

namespace webengine {

using namespace win32;

class BrowserControl : public forms::Control {
 public:
  std::string TypeName() const override { return "WebBrowser"; }

  void Navigate(const std::string& url) { Navigate2(url); }
  // headers: extra request header lines ("Name: value", CR LF separated).
  // BeforeNavigate2 is raised before this returns; "about:blank" empties
  // the page without it.
  virtual void Navigate2(const std::string& url, const std::string& headers = {}) = 0;
  virtual void GoBack() = 0;
  virtual void GoForward() = 0;
  virtual void Refresh() = 0;
  virtual void Stop() = 0;

  // The address of the page shown, or of the one being fetched.
  virtual const std::string& LocationURL() const = 0;
  // The extra headers of the last navigation started here.
  virtual const std::string& LastHeaders() const = 0;
  virtual int Stops() const = 0;
  virtual std::string LocationName() const = 0;
  // The notice shown above the page (a failure, a response not shown);
  // empty when there is none.
  virtual const std::string& Notice() const = 0;
  virtual void SetEnglish(bool english) = 0;
  virtual bool Busy() const = 0;
  // The controls placed for the page's <object> elements, in page order
  // (null where none was placed).
  virtual std::vector<forms::ExtenderRef> PageControls() const = 0;
  // The hosting program's object for the controls on its pages; null for none.
  virtual void SetExternal(std::shared_ptr<automation::Dispatch> external) = 0;
  // The window that shows the page's picture (this control's own, or one
  // inside it).
  virtual HWND PageWindow() const { return hWnd(); }

  // BeforeNavigate2(URL, Headers, Cancel), for the page and its frames.
  forms::Event<const std::string&, const std::string&, bool&> BeforeNavigate2;
  forms::Event<const std::string&> NavigateComplete2;
  // Once for each frame whose document and resources have arrived.
  forms::Event<const std::string&> DocumentComplete;
  forms::Event<const std::string&, int32_t /*StatusCode*/> NavigateError;
  // ProgressChange(Progress, ProgressMax); Progress -1 when done.
  forms::Event<int32_t, int32_t> ProgressChange;
};

// The engine library's one exported function: a new browser control on the
// engine (the engine starts with the first one).
inline constexpr const char* kMakeBrowserSymbol = "kv_webengine_make_browser";
using MakeBrowserFunction = BrowserControl* (*)();

// The notice strip above the page, in the colours of a tooltip: `top` pixels
// high across `width`, the last row an edge.
inline constexpr int kNoticeHeight = 24;
inline void DrawNoticeStrip(HDC dc, int width, int top, const std::string& notice) {
  const RECT strip{0, 0, width, top};
  const HBRUSH back = gdi::CreateSolidBrush(RGB(0xFF, 0xFF, 0xE1));
  gdi::FillRect(dc, &strip, back);
  gdi::DeleteObject(back);
  const RECT line{0, top - 1, width, top};
  const HBRUSH edge = gdi::CreateSolidBrush(RGB(0x80, 0x80, 0x80));
  gdi::FillRect(dc, &line, edge);
  gdi::DeleteObject(edge);
  const HFONT font = gdi::CreateFont(-12, 0, 0, 0, gdi::FW_NORMAL, 0, 0, 0, gdi::ANSI_CHARSET, 0, 0, 0,
                                     gdi::VARIABLE_PITCH | gdi::FF_SWISS, "Arial");
  const HGDIOBJ old = gdi::SelectObject(dc, font);
  gdi::SetBkMode(dc, gdi::TRANSPARENT);
  gdi::SetTextColor(dc, RGB(0, 0, 0));
  RECT text{8, 0, width - 8, top - 1};
  gdi::DrawText(dc, notice, &text, gdi::DT_SINGLELINE | gdi::DT_VCENTER | gdi::DT_NOPREFIX);
  gdi::SelectObject(dc, old);
  gdi::DeleteObject(font);
}

}  // namespace webengine
