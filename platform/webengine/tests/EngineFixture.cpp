/*
 * Implements the shared engine test fixture. Engine::Get starts the engine and the loopback server
 * once, on first use. Each test's SetUp skips when that start failed, then resets the window
 * system, re-watches GLib and clears the server log before creating a view that reports to the
 * Recorder. The helpers pump the message loop until a condition holds or a deadline passes.
 */
#include "EngineFixture.h"

#include <cstdlib>

#include "platform/webengine/GlibPump.h"
#include "platform/webengine/testing/EngineDisplay.h"
#include "platform/win/MessageLoop.h"
#include "platform/win/WindowSystem.h"

namespace enginetest {

bool Recorder::Navigating(const webengine::Navigation& n) {
  navigations.push_back(n);
  events.push_back("navigate " + n.method + " " + n.url);
  // The navigation is recorded even when decide refuses it.
  return decide ? decide(n) : true;
}


Engine& Engine::Get() {
  static Engine e;
  // The static lambda runs once. The server is created even when the engine fails to start, and ok
  // keeps the result.
  static const bool started = [] {
    e.ok = webtest::StartEngine(&e.why);
    e.server = std::make_unique<Server>();
    return e.ok;
  }();
  (void)started;
  return e;
}

Engine::~Engine() { server.reset(); }

void EngineTest::SetUp() {
  Engine& e = Engine::Get();
  if (!e.ok) GTEST_SKIP() << e.why;
  // A window system of its own (earlier tests may have reset it), with GLib
  // watched by its loop again.
  win::ResetWindowSystem(true);
  webengine::RewatchGlibPump();
  server().ClearLog();
  view = std::make_unique<webengine::EngineView>(rec, 640, 480);
}

void EngineTest::TearDown() {
  // The view is destroyed first, and then about 100 ms of pumping passes before the next test.
  view.reset();
  // Let the engine take the view down before the next test.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
  PumpUntil([&] { return std::chrono::steady_clock::now() > end; });
}

bool EngineTest::PumpUntil(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    // When DoEvents reports nothing done, the loop waits up to 50 ms for work instead of spinning.
    // done() is checked before each round.
    if (!win::DoEvents()) win::WaitForWork(win::Now() + std::chrono::milliseconds(50));
  }
  return true;
}

bool EngineTest::Has(const std::string& event) const {
  for (const auto& e : rec.events)
    if (e == event) return true;
  return false;
}

void EngineTest::LoadAndWait(const std::string& url, const std::string& headers) {
  // Only events after this index count, so an earlier load of the same URL cannot satisfy the
  // wait. A "failed" line that names the URL anywhere ends the wait too.
  const size_t before = rec.events.size();
  view->Load(url, headers);
  ASSERT_TRUE(PumpUntil([&] {
    for (size_t i = before; i < rec.events.size(); ++i)
      if (rec.events[i] == "finished " + url || (rec.events[i].rfind("failed ", 0) == 0 && rec.events[i].find(url) != std::string::npos))
        return true;
    return false;
  })) << url;
}

uint32_t EngineTest::PixelAt(int x, int y) const {
  const auto pic = view->Snapshot();
  // Out-of-range points give 0xFFFFFFFF, which has its top byte set and so differs from every
  // 0xRRGGBB colour. The pixels are stored by rows.
  if (x < 0 || y < 0 || x >= pic.width || y >= pic.height) return 0xFFFFFFFFu;
  return pic.pixels[static_cast<size_t>(y) * pic.width + x];
}

}  // namespace enginetest
