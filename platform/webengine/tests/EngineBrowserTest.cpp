// The browser control on the engine, worked through its window as the
// portal's host works it: the client marker's re-navigation, the page drawn
// in the window, failures told in the notice strip, keys typed into a form.
#include <algorithm>

#include "EngineFixture.h"
#include "platform/forms/tests/FormsFixture.h"
#include "platform/webengine/EngineBrowser.h"
#include "platform/webengine/GlibPump.h"
#include "platform/win/Input.h"

namespace enginetest {
namespace {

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
    web->BeforeNavigate2.connect([this](const std::string& url, const std::string& headers, bool& cancel) {
      events.push_back("before " + url);
      // The portal's client marker: cancelled and asked for again with it.
      if (url.find('?') != std::string::npos && url.find("client=zimmerix") == std::string::npos) {
        cancel = true;
        web->Navigate2(url + "&client=zimmerix", headers);
      }
    });
    web->NavigateComplete2.connect([this](const std::string& url) { events.push_back("complete " + url); });
    web->DocumentComplete.connect([this](const std::string& url) { events.push_back("document " + url); });
    web->NavigateError.connect(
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

  std::shared_ptr<EngineBrowser> web;
  std::vector<std::string> events;
};

using Pump = EngineTest;

TEST_F(EngineBrowserTest, PortalLinkGetsTheClientMarkerAndThePageIsShown) {
  ASSERT_TRUE(web->Available());
  server().Serve("/start", "<html><body style='margin:0;background:#2050a0'>"
                           "<a href='/index.php4?modul=201&typ=3' style='display:block;height:60px;background:#fff'>Reihenhäuser</a>"
                           "</body></html>");
  server().Serve("/index.php4", "<html><body style='background:#30a040'>list</body></html>");
  web->Navigate2(server().url("/start"), "Referer: zimmerix");
  ASSERT_TRUE(Wait("document " + server().url("/start"))) << testing::PrintToString(events);
  EXPECT_TRUE(Has("before " + server().url("/start")));
  EXPECT_TRUE(Has("complete " + server().url("/start")));
  EXPECT_EQ(server().Log().at(0).referer, "zimmerix");
  // The page in the control's window, below the link.
  ASSERT_TRUE(Pump::PumpUntil([&] { return shown(hwnd(), 200, 200) == RGB(0x20, 0x50, 0xA0); }))
      << std::hex << shown(hwnd(), 200, 200);
  server().ClearLog();
  click(hwnd(), 20, 20);
  const std::string marked = server().url("/index.php4?modul=201&typ=3&client=zimmerix");
  ASSERT_TRUE(Wait("document " + marked)) << testing::PrintToString(events);
  EXPECT_TRUE(Has("before " + server().url("/index.php4?modul=201&typ=3")));
  EXPECT_TRUE(Has("before " + marked));
  const auto log = server().Log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].target, "/index.php4?modul=201&typ=3&client=zimmerix");
  EXPECT_EQ(web->LocationURL(), marked);
}

TEST_F(EngineBrowserTest, TheWheelScrollsThePage) {
  server().Serve("/long", "<html><body style='margin:0'><div style='height:300px;background:#2050a0'></div>"
                          "<div style='height:3000px;background:#c03020'></div></body></html>");
  web->Navigate2(server().url("/long"));
  ASSERT_TRUE(Wait("document " + server().url("/long")));
  ASSERT_TRUE(Pump::PumpUntil([&] { return shown(hwnd(), 200, 10) == RGB(0x20, 0x50, 0xA0); }));
  win::InjectMouseWheel(-120 * 10, screenOf(hwnd(), 200, 150));
  ASSERT_TRUE(Pump::PumpUntil([&] { return shown(hwnd(), 200, 10) == RGB(0xC0, 0x30, 0x20); }))
      << std::hex << shown(hwnd(), 200, 10);
}

// Where the installer control is to stand, and what it reads from the page.
TEST_F(EngineBrowserTest, ObjectsOfThePageAreReportedWhereTheyStand) {
  server().Serve("/offer", R"(<html><body style='margin:0'><div style='height:150px'></div>
<object classid='clsid:0000-KV' width='120' height='40'><param name='Mode' value='a b&c'></object>
<input type='hidden' name='ZMRProject' value='haus.emo'><span id='ZMRFSize'>1234</span>
<div style='height:3000px'></div></body></html>)");
  web->Navigate2(server().url("/offer"));
  ASSERT_TRUE(Wait("document " + server().url("/offer")));
  ASSERT_TRUE(Pump::PumpUntil([&] { return web->PageObjects().size() == 1; }));
  auto o = web->PageObjects()[0];
  EXPECT_EQ(o.classId, "clsid:0000-KV");
  EXPECT_EQ(o.box.top, 150);
  EXPECT_EQ(o.box.bottom - o.box.top, 40);
  EXPECT_EQ(o.box.right - o.box.left, 120);
  EXPECT_EQ(o.params["Mode"], "a b&c");
  EXPECT_EQ(web->ElementValue("ZMRProject"), std::optional<std::string>("haus.emo"));
  EXPECT_EQ(web->ElementValue("ZMRFSize"), std::optional<std::string>("1234"));
  EXPECT_EQ(web->ElementValue("ZMRDownload"), std::nullopt);
  win::InjectMouseWheel(-120, screenOf(hwnd(), 200, 150));
  ASSERT_TRUE(Pump::PumpUntil([&] { return !web->PageObjects().empty() && web->PageObjects()[0].box.top < 150; }));
}

TEST_F(EngineBrowserTest, FailuresAreToldInTheNoticeStrip) {
  web->Navigate2(server().url("/gone"));
  ASSERT_TRUE(Wait("error 404 " + server().url("/gone"))) << testing::PrintToString(events);
  EXPECT_NE(web->Notice().find("404"), std::string::npos) << web->Notice();
  EXPECT_EQ(shown(hwnd(), 300, 3), RGB(0xFF, 0xFF, 0xE1));
  web->SetEnglish(true);
  web->Navigate2("file:///etc/passwd");
  EXPECT_EQ(web->Notice(), "This address is not opened: file:///etc/passwd");
  // The next navigation works and clears the notice.
  server().Serve("/ok", "<html><body>ok</body></html>");
  web->Navigate2(server().url("/ok"));
  ASSERT_TRUE(Wait("complete " + server().url("/ok")));
  EXPECT_EQ(web->Notice(), "");
}

TEST_F(EngineBrowserTest, AnEndedPageProcessIsToldAndTheNextNavigationWorks) {
  server().Serve("/a", "<html><body>a</body></html>");
  server().Serve("/b", "<html><body>b</body></html>");
  web->Navigate2(server().url("/a"));
  ASSERT_TRUE(Wait("document " + server().url("/a")));
  web->View()->KillProcess();
  ASSERT_TRUE(Wait("error 0 " + server().url("/a"))) << testing::PrintToString(events);
  EXPECT_NE(web->Notice().find("beendet"), std::string::npos) << web->Notice();
  web->Navigate2(server().url("/b"));
  ASSERT_TRUE(Wait("document " + server().url("/b"))) << testing::PrintToString(events);
  EXPECT_EQ(web->Notice(), "");
}

TEST_F(EngineBrowserTest, KeysOfTheWindowTypeIntoTheForm) {
  server().Serve("/form", "<html><body style='margin:0'><form action='/found'>"
                          "<input name='q' onfocus='document.title=\"-\"' oninput='document.title=\"-\"+this.value' "
                          "style='position:absolute;left:10px;top:10px;width:200px;height:24px'></form></body></html>");
  server().Serve("/found", "<html><body>found</body></html>");
  web->Navigate2(server().url("/form"));
  ASSERT_TRUE(Wait("document " + server().url("/form")));
  click(hwnd(), 50, 20);
  ASSERT_TRUE(Pump::PumpUntil([&] { return web->LocationName() == "-"; }));
  std::string shownText = "-";
  for (const auto& [ch, utf8] : std::vector<std::pair<char32_t, const char*>>{{U'M', "M"}, {U'ü', "ü"}, {U'l', "l"}}) {
    win::InjectChar(ch);
    shownText += utf8;
    ASSERT_TRUE(Pump::PumpUntil([&] { return web->LocationName() == shownText; })) << web->LocationName();
  }
  server().ClearLog();
  win::InjectKey(win::VK_RETURN, true);
  win::InjectKey(win::VK_RETURN, false);
  ASSERT_TRUE(Wait("before " + server().url("/found?q=M%C3%BCl"))) << testing::PrintToString(events);
}

}  // namespace
}  // namespace enginetest
