// The browser control against a loopback web server: fetching with extra
// headers, drawing, links followed by a real click, history, the navigation
// events, pictures and style sheets that arrive after the page.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "PageServer.h"
#include "platform/browser/WebBrowser.h"
#include "platform/forms/tests/FormsFixture.h"
#include "platform/net/Reader.h"

namespace {

using namespace formstest;
using browser::WebBrowser;
using browsertest::PageServer;

class WebBrowserTest : public FormsTest {
 protected:
  void SetUp() override {
    FormsTest::SetUp();
    net::SetReader(nullptr);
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

constexpr const char* kStyle = "<style>body{margin:0;font-family:Arial} .blk{display:block;height:60px}</style>";

TEST_F(WebBrowserTest, PageIsDrawnAndALinkFollowsARealClick) {
  server.Serve("/one.html", std::string("<html><head><title>Eins</title>") + kStyle +
                                "<script>document.body.style.background='red'</script></head><body>"
                                "<a class=blk href='two.html?x=1' style='background:#0000ff'>weiter</a>"
                                "<div class=blk style='background:rgb(0,160,0)'>Gr\xC3\xBCn</div></body></html>");
  server.Serve("/two.html", "<html><body>zwei</body></html>");
  Settle([&] { web->Navigate2(url("/one.html"), "X-Test: eins\r\nReferer: zimmerix"); });
  EXPECT_EQ(events.back(), "complete " + url("/one.html"));
  EXPECT_EQ(web->LocationName(), "Eins");
  ASSERT_EQ(server.log().size(), 1u);
  EXPECT_EQ(server.log()[0].header, "eins");
  EXPECT_EQ(server.log()[0].referer, "zimmerix");
  // Blocks in their colours; the script did not run.
  EXPECT_EQ(shown(web->hWnd(), 300, 30), RGB(0, 0, 255));
  EXPECT_EQ(shown(web->hWnd(), 300, 90), RGB(0, 160, 0));
  EXPECT_EQ(shown(web->hWnd(), 300, 200), RGB(255, 255, 255));

  std::vector<std::string> before;
  web->BeforeNavigate2.connect([&](const std::string& u, const std::string&, bool&) { before.push_back(u); });
  Settle([&] { click(web->hWnd(), 20, 30); });
  EXPECT_EQ(before, std::vector<std::string>{url("/two.html?x=1")});
  EXPECT_EQ(web->LocationURL(), url("/two.html?x=1"));
  EXPECT_EQ(events.back(), "complete " + url("/two.html?x=1"));
  EXPECT_EQ(shown(web->hWnd(), 300, 30), RGB(255, 255, 255));
}

TEST_F(WebBrowserTest, HistoryAcrossThreePages) {
  for (const char* p : {"/a", "/b", "/c", "/d"}) server.Serve(p, std::string("<p>") + p + "</p>");
  for (const char* p : {"/a", "/b", "/c"}) Settle([&] { web->Navigate(url(p)); });
  const auto at = [&] { return web->LocationURL(); };
  Settle([&] { web->GoBack(); });
  EXPECT_EQ(at(), url("/b"));
  Settle([&] { web->GoBack(); });
  EXPECT_EQ(at(), url("/a"));
  const size_t n = events.size();
  web->GoBack();  // nothing before the first page
  EXPECT_EQ(at(), url("/a"));
  EXPECT_EQ(events.size(), n);
  Settle([&] { web->GoForward(); });
  EXPECT_EQ(at(), url("/b"));
  // A handler that cancels keeps the place in the history.
  auto cancelAll = web->BeforeNavigate2.connect([](const std::string&, const std::string&, bool& c) { c = true; });
  web->GoForward();
  EXPECT_EQ(at(), url("/b"));
  EXPECT_EQ(web->HistoryIndex(), 1u);
  web->BeforeNavigate2.disconnect(cancelAll);
  // A new page from the middle drops the pages ahead of it.
  Settle([&] { web->Navigate(url("/d")); });
  EXPECT_EQ(web->History(), (std::vector<std::string>{url("/a"), url("/b"), url("/d")}));
  web->GoForward();
  EXPECT_EQ(at(), url("/d"));
  EXPECT_EQ(server.log().size(), 7u);
}

TEST_F(WebBrowserTest, ANavigationCancelledInsideBeforeNavigateIsReplaced) {
  server.Serve("/p", "<p>page</p>");
  web->BeforeNavigate2.connect([&](const std::string& u, const std::string& headers, bool& cancel) {
    if (u.find("m=1") != std::string::npos) return;
    cancel = true;
    web->Navigate2(u + "?m=1", headers);
  });
  Settle([&] { web->Navigate2(url("/p"), "X-Test: h"); });
  ASSERT_EQ(server.log().size(), 1u);
  EXPECT_EQ(server.log()[0].target, "/p?m=1");
  EXPECT_EQ(server.log()[0].header, "h");
  EXPECT_EQ(events, std::vector<std::string>{"complete " + url("/p?m=1")});
  EXPECT_EQ(web->History(), std::vector<std::string>{url("/p?m=1")});
}

TEST_F(WebBrowserTest, HandlersOfTheEventsMayWaitForReadsOfTheirOwn) {
  server.Serve("/p", "<p>page</p>");
  server.Serve("/list", "news");
  std::optional<net::ReadState> own;
  bool waited = false;
  web->NavigateComplete2.connect([&](const std::string&) {
    net::ReadRequest r;
    r.target = url("/list");
    net::ReadEvents e;
    e.complete = [&](const net::ReadState& s) { own = s; };
    net::CurrentReader()->Start(r, e);
    waited = PumpUntil([&] { return own.has_value(); });
  });
  Settle([&] { web->Navigate(url("/p")); });
  EXPECT_TRUE(waited);
  ASSERT_TRUE(own);
  EXPECT_TRUE(own->ok());
}

TEST_F(WebBrowserTest, FailedNavigationsRaiseNavigateError) {
  const struct {
    std::string target;
    std::string event;
  } cases[] = {
      {url("/missing"), "error 404 " + url("/missing")},
      {"http://127.0.0.1:1/", "error 0 http://127.0.0.1:1/"},
      {"javascript:alert(1)", "error 0 javascript:alert(1)"},
      {"file:///etc/hostname", "error 0 file:///etc/hostname"},
      {"about:blank", "complete about:blank"},
  };
  for (const auto& c : cases) {
    Settle([&] { web->Navigate(c.target); });
    EXPECT_EQ(events.back(), c.event);
  }
}

TEST_F(WebBrowserTest, PicturesAndStyleSheetsArriveAfterThePage) {
  server.Serve("/s.css", "body { background: #ffff00; margin: 0 }", "text/css");
  server.Serve("/img/p.bmp", browsertest::Bmp(40, 30, [](int, int) { return 0xFF0000u; }), "image/bmp");
  server.Serve("/page", "<html><head><link rel=stylesheet href='/s.css'></head>"
                        "<body><div style='height:30px'></div><img style='margin-left:50px' src='img/p.bmp'>"
                        "<img src='img/none.bmp' width=10 height=10></body></html>");
  Settle([&] { web->Navigate(url("/page")); });
  EXPECT_EQ(shown(web->hWnd(), 70, 45), RGB(255, 0, 0));
  EXPECT_EQ(shown(web->hWnd(), 45, 45), RGB(255, 255, 0));
  EXPECT_EQ(shown(web->hWnd(), 70, 25), RGB(255, 255, 0));
  EXPECT_EQ(shown(web->hWnd(), 300, 200), RGB(255, 255, 0));
  EXPECT_FALSE(web->Busy());
}

TEST_F(WebBrowserTest, LongPagesScrollByWheelAndKeys) {
  std::string body = "<body style='margin:0'>";
  for (int i = 0; i < 40; ++i) body += "<div style='height:50px'>Zeile</div>";
  server.Serve("/long", body + "<div style='height:50px;background:#ff0000'></div></body>");
  Settle([&] { web->Navigate(url("/long")); });
  EXPECT_EQ(web->ContentHeight(), 41 * 50);
  win::InjectMouseWheel(-120, screenOf(web->hWnd(), 100, 100));
  win::DoEvents();
  EXPECT_GT(web->ScrollTop(), 0);
  web->SetFocus();
  win::InjectKey(win::VK_END, true);
  win::InjectKey(win::VK_END, false);
  win::DoEvents();
  EXPECT_EQ(web->ScrollTop(), 41 * 50 - 300);
  EXPECT_EQ(shown(web->hWnd(), 100, 290), RGB(255, 0, 0));
}

}  // namespace
