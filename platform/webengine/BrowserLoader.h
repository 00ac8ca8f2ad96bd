// The browser control for programs that start without the web engine: it
// loads the engine's library (libkv_webengine.so, which links the engine
// and GTK) when its first page is to be shown, and places the engine's
// control inside itself. Until then, and for good when the library cannot
// be loaded (the engine's Debian package is missing), it is an empty
// control; in the second case it shows a notice naming the package.
#pragma once

#include <memory>
#include <string>

#include "platform/forms/Container.h"
#include "platform/webengine/BrowserControl.h"

namespace webengine {

// The Debian package the engine's library needs.
inline constexpr const char* kEnginePackage = "libwebkit2gtk-4.1-0";

// Loads the engine's library (once per process; a failure is kept): its
// factory, or null with the loader's reason.
MakeBrowserFunction LoadEngine(std::string* why = nullptr);
// Tests: the library's file name from now on (one that does not exist
// stands for a machine without the engine), and a fresh attempt; empty
// restores the real one.
void SetEngineLibraryForTests(const std::string& file);

class LazyBrowser final : public BrowserControl, public forms::Container {
 public:
  LazyBrowser() = default;
  ~LazyBrowser() override;
  void Unsite() override;

  void Navigate2(const std::string& url, const std::string& headers = {}) override;
  void GoBack() override;
  void GoForward() override;
  void Refresh() override;
  void Stop() override;
  const std::string& LocationURL() const override;
  const std::string& LastHeaders() const override;
  int Stops() const override { return stops_; }
  std::string LocationName() const override;
  const std::string& Notice() const override;
  void SetEnglish(bool english) override;
  bool Busy() const override;
  std::vector<forms::ExtenderRef> PageControls() const override;
  void SetExternal(std::shared_ptr<automation::Dispatch> external) override;
  HWND PageWindow() const override;
  bool CanGetFocus() const override { return false; }

  // The engine's control, once loaded (null before, and without the engine).
  BrowserControl* Engine() const { return engine_.get(); }

  // ---- Container: the engine's control ----
  HWND ContainerWindow() const override { return hwnd_; }
  int16_t ContainerScaleMode() const override { return 3; }  // pixels
  forms::FontRef ContainerFont() const override { return font_; }
  forms::Form* OwningForm() const override { return ParentForm(); }

 protected:
  const char* WindowClass() const override { return "FormsLazyBrowser"; }
  void OnSited() override;
  void OnPaint(HDC dc) override;
  void OnResized() override;

 private:
  // The engine's control, made and placed on the first call; false when
  // the engine cannot be loaded.
  bool Ensure();
  void SetMissingNotice();
  std::shared_ptr<BrowserControl> engine_;
  bool missing_ = false;  // the library could not be loaded: the notice shows
  std::string location_, headers_, notice_;
  bool english_ = false;
  int stops_ = 0;
  std::shared_ptr<automation::Dispatch> external_;
};

}  // namespace webengine
