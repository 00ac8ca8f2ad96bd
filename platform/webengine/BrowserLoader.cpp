/*
 * Loads the engine library at most once per process with dlopen and keeps its factory, or the
 * failure's reason, in one process-wide Loader. LazyBrowser makes the engine's control on its
 * first navigation to an address other than "about:blank", places it as its child and forwards its
 * events. After that, most calls go to the engine's control; before it, or without it, the lazy
 * control keeps the address, headers and notice itself and paints the notice. A failed load sets
 * missing_, so later navigations do not try again and are reported through BeforeNavigate2 and
 * NavigateError.
 */
#include "platform/webengine/BrowserLoader.h"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>

#include "platform/gdi/Gdi.h"

namespace webengine {

namespace {

// A bare file name, so Open looks beside this module first.
constexpr const char* kEngineLibrary = "libkv_webengine.so";

// tried is set before the first attempt, so a failure is kept; a null make means no engine, and
// why holds the reason.
struct Loader {
  std::string file = kEngineLibrary;
  bool tried = false;
  MakeBrowserFunction make = nullptr;
  std::string why;
};

Loader& L() {
  static Loader l;
  return l;
}

// The library beside this one (where the build and the installer put it),
// else wherever the dynamic loader finds it.
void* Open(const std::string& file, std::string* why) {
  // dladdr on LoadEngine's own address names the file of the module holding this code; this is
  // only tried for a name without a '/'.
  Dl_info self{};
  if (file.find('/') == std::string::npos && dladdr(reinterpret_cast<void*>(&LoadEngine), &self) && self.dli_fname) {
    const auto beside = std::filesystem::path(self.dli_fname).parent_path() / file;
    std::error_code ec;
    // A file that exists beside this module but fails to load returns its error; the loader's own
    // search is then not tried.
    if (std::filesystem::exists(beside, ec)) {
      if (void* h = dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL)) return h;
      *why = dlerror();
      return nullptr;
    }
  }
  if (void* h = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL)) return h;
  *why = dlerror();
  return nullptr;
}

}  // namespace

// Only the first call tries to load, and only a failure on that call is printed to stderr; later
// calls return the kept result and reason.
MakeBrowserFunction LoadEngine(std::string* why) {
  Loader& l = L();
  if (!l.tried) {
    l.tried = true;
    if (void* h = Open(l.file, &l.why)) {
      l.make = reinterpret_cast<MakeBrowserFunction>(dlsym(h, kMakeBrowserSymbol));
      // The library loaded but lacks the factory: the reason names the missing symbol.
      if (!l.make) l.why = std::string(kEngineLibrary) + " has no " + kMakeBrowserSymbol;
    }
    if (!l.make) std::fprintf(stderr, "The web engine could not be loaded: %s\n", l.why.c_str());
  }
  if (why) *why = l.why;
  return l.make;
}

// Resetting the Loader clears tried, so the next LoadEngine tries again with the new file.
void SetEngineLibraryForTests(const std::string& file) {
  L() = Loader{};
  if (!file.empty()) L().file = file;
}

// ---------------------------------------------------------------- the control

LazyBrowser::~LazyBrowser() {
  auto controls = TakeControls();
  for (auto& c : controls) c->Unsite();
}

void LazyBrowser::Unsite() {
  auto controls = TakeControls();
  for (auto& c : controls) c->Unsite();
  // The engine's control is among the controls taken and unsited above, before its last reference
  // here goes.
  engine_.reset();
  Control::Unsite();
}

bool LazyBrowser::Ensure() {
  if (engine_) return true;
  // After one failure, no further load is tried for this control.
  if (missing_) return false;
  MakeBrowserFunction make = LoadEngine();
  BrowserControl* made = make ? make() : nullptr;
  if (!made) {
    missing_ = true;
    return false;
  }
  engine_.reset(made);
  // Language and external object may have been set before the engine existed, so they are handed
  // on now.
  engine_->SetEnglish(english_);
  if (external_) engine_->SetExternal(external_);
  // The engine's events are this control's.
  engine_->BeforeNavigate2.connectForSourceLife(
      [this](const std::string& url, const std::string& headers, bool& cancel) { BeforeNavigate2(url, headers, cancel); });
  engine_->NavigateComplete2.connectForSourceLife([this](const std::string& url) { NavigateComplete2(url); });
  engine_->DocumentComplete.connectForSourceLife([this](const std::string& url) { DocumentComplete(url); });
  engine_->NavigateError.connectForSourceLife([this](const std::string& url, int32_t status) { NavigateError(url, status); });
  engine_->ProgressChange.connectForSourceLife([this](int32_t progress, int32_t most) { ProgressChange(progress, most); });
  // The engine's control covers this control's whole client area.
  engine_->SetPixelRect(RECT{0, 0, PixelRect().width(), PixelRect().height()});
  // Without a window yet, OnSited adds the engine's control later.
  if (hwnd_) Add(engine_, "Engine");
  return true;
}

void LazyBrowser::Navigate2(const std::string& url, const std::string& headers) {
  // An empty page needs no engine.
  if (url == "about:blank" && !engine_) {
    location_ = url;
    notice_.clear();
    Invalidate();
    return;
  }
  if (Ensure()) {
    engine_->Navigate2(url, headers);
    return;
  }
  // Without the engine the navigation is still announced and may be cancelled; otherwise it is
  // recorded, the notice shown and NavigateError raised with status 0.
  bool cancel = false;
  BeforeNavigate2(url, headers, cancel);
  if (cancel) return;
  location_ = url;
  headers_ = headers;
  SetMissingNotice();
  NavigateError(url, 0);
}

void LazyBrowser::SetMissingNotice() {
  notice_ = english_ ? std::string("The portal cannot be shown: please install the package ") + kEnginePackage + "."
                     : std::string("Das Portal kann nicht angezeigt werden: bitte das Paket ") + kEnginePackage +
                           " installieren.";
  Invalidate();
}

void LazyBrowser::GoBack() {
  if (engine_) engine_->GoBack();
}
void LazyBrowser::GoForward() {
  if (engine_) engine_->GoForward();
}
void LazyBrowser::Refresh() {
  if (engine_) engine_->Refresh();
}
void LazyBrowser::Stop() {
  // Stops are counted even without the engine.
  ++stops_;
  if (engine_) engine_->Stop();
}

// Once the engine exists, its own values are returned; this control's fields are no longer read.
const std::string& LazyBrowser::LocationURL() const { return engine_ ? engine_->LocationURL() : location_; }
const std::string& LazyBrowser::LastHeaders() const { return engine_ ? engine_->LastHeaders() : headers_; }
std::string LazyBrowser::LocationName() const { return engine_ ? engine_->LocationName() : std::string(); }
const std::string& LazyBrowser::Notice() const { return engine_ ? engine_->Notice() : notice_; }
bool LazyBrowser::Busy() const { return engine_ && engine_->Busy(); }
std::vector<forms::ExtenderRef> LazyBrowser::PageControls() const {
  return engine_ ? engine_->PageControls() : std::vector<forms::ExtenderRef>{};
}
HWND LazyBrowser::PageWindow() const { return engine_ ? engine_->hWnd() : hWnd(); }

void LazyBrowser::SetEnglish(bool english) {
  english_ = english;
  if (engine_) engine_->SetEnglish(english);
  // Only the missing-engine notice is kept in notice_, so it is rebuilt in the new language.
  if (!notice_.empty()) SetMissingNotice();
}

void LazyBrowser::SetExternal(std::shared_ptr<automation::Dispatch> external) {
  // Kept so an engine made later receives it too.
  external_ = external;
  if (engine_) engine_->SetExternal(std::move(external));
}

void LazyBrowser::OnSited() {
  // Adds an engine made before this control had a window.
  if (engine_ && !engine_->Parent()) Add(engine_, "Engine");
}

void LazyBrowser::OnResized() {
  if (engine_) engine_->SetPixelRect(RECT{0, 0, PixelRect().width(), PixelRect().height()});
}

void LazyBrowser::OnPaint(HDC dc) {
  const int w = PixelRect().width(), h = PixelRect().height();
  const RECT all{0, 0, w, h};
  const HBRUSH white = gdi::CreateSolidBrush(0xFFFFFF);
  gdi::FillRect(dc, &all, white);
  gdi::DeleteObject(white);
  // With the engine present, it paints its own notices. The strip is at most kNoticeHeight: a
  // control 20 pixels high gets a 20-pixel strip, one 100 pixels high gets 24.
  if (notice_.empty() || engine_) return;
  // The engine's control shows its notices in the same strip.
  DrawNoticeStrip(dc, w, h <= kNoticeHeight ? h : kNoticeHeight, notice_);
}

}  // namespace webengine
