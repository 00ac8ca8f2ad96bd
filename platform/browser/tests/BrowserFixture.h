// The browser control on a shown host form, against a loopback page server,
// with the navigation events it raised.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PageServer.h"
#include "platform/browser/WebBrowser.h"
#include "platform/forms/tests/FormsFixture.h"
#include "platform/net/Reader.h"

namespace browsertest {

using namespace formstest;
using browser::WebBrowser;

class WebBrowserTest : public FormsTest {
 protected:
  void SetUp() override {
    FormsTest::SetUp();
    net::SetReader(nullptr);
    // Pages have a deadline: virtual time must not jump to it while the
    // loopback server (slow under the sanitizers) is still answering.
    win::SetFdGrace(std::chrono::seconds(2));
    host->Move(0, 0, 400 * 15, 300 * 15);
    web = host->Add<WebBrowser>("Browser");
    web->Move(0, 0, 400, 300);
    web->NavigateComplete2.connect([this](const std::string& url) { events.push_back("complete " + url); });
    web->NavigateError.connect(
        [this](const std::string& url, int32_t status) { events.push_back("error " + std::to_string(status) + " " + url); });
  }
  void TearDown() override {
    web.reset();
    FormsTest::TearDown();
    net::SetReader(nullptr);
    win::SetFdGrace(std::chrono::milliseconds(20));  // the default
  }

  static bool PumpUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      if (!win::DoEvents()) win::WaitForWork();
    }
    return true;
  }
  // Navigates (or runs `step`) and waits until the browser is idle again.
  void Settle(const std::function<void()>& step) {
    const size_t before = events.size();
    step();
    ASSERT_TRUE(PumpUntil([&] { return events.size() > before && !web->Busy(); }));
  }
  std::string url(const std::string& target) const { return server.url(target); }

  PageServer server;
  std::shared_ptr<WebBrowser> web;
  std::vector<std::string> events;
};

}  // namespace browsertest
