// The browser control on the engine in a shown host form, with its events
// recorded and the portal's client marker added as the portal's host adds it.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "platform/forms/tests/FormsFixture.h"
#include "platform/webengine/EngineBrowser.h"
#include "platform/webengine/GlibPump.h"

namespace enginetest {

using webengine::EngineBrowser;
using namespace win32;

class EngineBrowserTest : public formstest::FormsTest {
 protected:
  void SetUp() override {
    if (!Engine::Get().ok) GTEST_SKIP() << Engine::Get().why;
    FormsTest::SetUp();
    webengine::RewatchGlibPump();  // the window system was made anew
    server().ClearLog();
    host->Move(0, 0, 400 * 15, 300 * 15);
    web = host->Add<EngineBrowser>("Browser");
    web->Move(0, 0, 400, 300);
    web->BeforeNavigate2.connectForSourceLife([this](const std::string& url, const std::string& headers, bool& cancel) {
      events.push_back("before " + url);
      // The portal's client marker: cancelled and asked for again with it.
      if (url.find('?') != std::string::npos && url.find("client=zimmerix") == std::string::npos) {
        cancel = true;
        web->Navigate2(url + "&client=zimmerix", headers);
      }
    });
    web->NavigateComplete2.connectForSourceLife([this](const std::string& url) { events.push_back("complete " + url); });
    web->DocumentComplete.connectForSourceLife([this](const std::string& url) { events.push_back("document " + url); });
    web->NavigateError.connectForSourceLife(
        [this](const std::string& url, int32_t status) { events.push_back("error " + std::to_string(status) + " " + url); });
  }
  void TearDown() override {
    if (!Engine::Get().ok) return;
    web.reset();
    FormsTest::TearDown();
  }
  Server& server() { return *Engine::Get().server; }
  bool Has(const std::string& e) const { return std::find(events.begin(), events.end(), e) != events.end(); }
  bool Wait(const std::string& e) {
    return EngineTest::PumpUntil([&] { return Has(e); });
  }
  HWND hwnd() const { return web->hWnd(); }
  // The forms the server was sent by POST.
  size_t Posts() {
    size_t n = 0;
    for (const auto& r : server().Log()) n += r.method == "POST";
    return n;
  }

  std::shared_ptr<EngineBrowser> web;
  std::vector<std::string> events;
};

}  // namespace enginetest
