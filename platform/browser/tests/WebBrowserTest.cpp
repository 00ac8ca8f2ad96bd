// The browser control against a loopback web server: fetching with extra
// headers, drawing, links followed by a real click, history, the navigation
// events, pictures and style sheets that arrive after the page, what each
// type of response shows, gradients, fragments and scroll positions, and
// hostile pages that must end bounded.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>

#include "BrowserFixture.h"
#include "PageServer.h"
#include "platform/net/tests/LoopbackServer.h"
#include "platform/browser/PageSource.h"
#include "platform/pictures/tests/Fixtures.h"
#include "platform/pagehost/ObjectClass.h"
#include "platform/pagehost/PageDocument.h"
#include "platform/browser/WebBrowser.h"
#include "platform/forms/tests/FormsFixture.h"
#include "platform/fs/Folders.h"
#include "platform/fs/Paths.h"
#include "platform/net/Reader.h"
#include "platform/registry/Registry.h"
#include "platform/win/Paint.h"

namespace {

using namespace formstest;
using browser::WebBrowser;
using browsertest::PageServer;
using browsertest::WebBrowserTest;

// With margin 0, the first .blk block covers rows 0 to 59 and the next covers rows 60 to 119, so
// samples at y 30 and 90 fall inside them and y 200 falls below both.
constexpr const char* kStyle = "<style>body{margin:0;font-family:Arial} .blk{display:block;height:60px}</style>";

TEST_F(WebBrowserTest, PageIsDrawnAndALinkFollowsARealClick) {
  // If the script ran, the body would turn red; the white sample at y 200 shows it did not.
  server.Serve("/one.html", std::string("<html><head><title>Eins</title>") + kStyle +
                                "<script>document.body.style.background='red'</script></head><body>"
                                "<a class=blk href='two.html?x=1' style='background:#0000ff'>weiter</a>"
                                "<div class=blk style='background:rgb(0,160,0)'>Gr\xC3\xBCn</div></body></html>");
  server.Serve("/two.html", "<html><body>zwei</body></html>");
  // Navigate2 takes extra request headers as CRLF-separated lines. The server log records the
  // X-Test value and the Referer.
  Settle([&] { web->Navigate2(url("/one.html"), "X-Test: eins\r\nReferer: zimmerix"); });
  EXPECT_EQ(events.back(), "complete " + url("/one.html"));
  EXPECT_EQ(web->LocationName(), "Eins");
  // Exactly one request, for the page itself.
  ASSERT_EQ(server.log().size(), 1u);
  EXPECT_EQ(server.log()[0].header, "eins");
  EXPECT_EQ(server.log()[0].referer, "zimmerix");
  // Blocks in their colours; the script did not run.
  EXPECT_EQ(shown(web->hWnd(), 300, 30), RGB(0, 0, 255));
  EXPECT_EQ(shown(web->hWnd(), 300, 90), RGB(0, 160, 0));
  EXPECT_EQ(shown(web->hWnd(), 300, 200), RGB(255, 255, 255));

  std::vector<std::string> before;
  // The handler records every URL a navigation is about to load; the cancel flag is left alone.
  web->BeforeNavigate2.connect([&](const std::string& u, const std::string&, bool&) { before.push_back(u); });
  // The point (20, 30) lies in the first block, which is the link. Its relative href resolves
  // against /one.html to /two.html?x=1.
  Settle([&] { click(web->hWnd(), 20, 30); });
  EXPECT_EQ(before, std::vector<std::string>{url("/two.html?x=1")});
  EXPECT_EQ(web->LocationURL(), url("/two.html?x=1"));
  EXPECT_EQ(events.back(), "complete " + url("/two.html?x=1"));
  // The second page has no blue block, so the same point now shows the default white.
  EXPECT_EQ(shown(web->hWnd(), 300, 30), RGB(255, 255, 255));
}

TEST_F(WebBrowserTest, HistoryAcrossThreePages) {
  for (const char* p : {"/a", "/b", "/c", "/d"}) server.Serve(p, std::string("<p>") + p + "</p>");
  // The history now holds /a, /b and /c, at index 2.
  for (const char* p : {"/a", "/b", "/c"}) Settle([&] { web->Navigate(url(p)); });
  const auto at = [&] { return web->LocationURL(); };
  Settle([&] { web->GoBack(); });
  EXPECT_EQ(at(), url("/b"));
  Settle([&] { web->GoBack(); });
  EXPECT_EQ(at(), url("/a"));
  // GoBack is called outside Settle because at index 0 it must do nothing. The unchanged event
  // count shows that no navigation started.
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
  // GoForward at the end of the history does nothing.
  web->GoForward();
  EXPECT_EQ(at(), url("/d"));
  // Seven requests: /a, /b and /c, then back to /b and /a, forward to /b, and /d. Each move
  // through the history fetches the page again, and the cancelled GoForward fetched nothing.
  EXPECT_EQ(server.log().size(), 7u);
}

TEST_F(WebBrowserTest, ANavigationCancelledInsideBeforeNavigateIsReplaced) {
  server.Serve("/p", "<p>page</p>");
  // The handler lets through only URLs that already carry m=1. For any other URL it cancels and
  // starts a new navigation from inside the event, passing the same headers on.
  web->BeforeNavigate2.connect([&](const std::string& u, const std::string& headers, bool& cancel) {
    if (u.find("m=1") != std::string::npos) return;
    cancel = true;
    web->Navigate2(u + "?m=1", headers);
  });
  // Only the replacement reaches the server: one request for /p?m=1 with the header kept, one
  // complete event, and one history entry.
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
  // The completion handler starts its own read on the current reader and pumps messages until that
  // read completes. The browser must tolerate this nested message loop inside its own event.
  web->NavigateComplete2.connect([&](const std::string&) {
    net::ReadRequest r;
    r.target = url("/list");
    net::ReadEvents e;
    e.complete = [&](const net::ReadState& s) { own = s; };
    net::CurrentReader()->Start(r, e);
    // waited records what PumpUntil returned for the handler's own read.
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

// A server that stops sending cannot hold the browser: the read ends at its
// deadline (virtual time). Nothing came: a failed navigation; part of a
// page came: that part is shown, and the notice says the page came late.
TEST_F(WebBrowserTest, AStalledPageEndsAtItsDeadline) {
  // The server has nothing served; as the comment above says, it sends nothing.
  nettest::LoopbackServer stalling;
  const std::string target = stalling.url("/stall");
  auto start = win::Now();
  Settle([&] { web->Navigate(target); });
  EXPECT_EQ(events.back(), "error 0 " + target);
  // In virtual time the wait lasts at least two minutes and less than three, which bounds the read
  // deadline.
  EXPECT_GE(win::Now() - start, std::chrono::minutes(2));
  EXPECT_LT(win::Now() - start, std::chrono::minutes(3));
  // Release lets go of the connection the stalling server still holds.
  stalling.Release();

  // ServeStalled sends this part of the page and then stops sending.
  server.ServeStalled("/tropfen.html", "<body style='margin:0'><div style='height:60px;background:#00ff00'></div>");
  start = win::Now();
  Settle([&] { web->Navigate(url("/tropfen.html")); });
  EXPECT_EQ(events.back(), "complete " + url("/tropfen.html"));
  EXPECT_GE(win::Now() - start, std::chrono::minutes(2));
  EXPECT_LT(win::Now() - start, std::chrono::minutes(3));
  EXPECT_NE(web->Notice().find("nicht rechtzeitig"), std::string::npos) << web->Notice();
  // y 40 is still inside the 60px green block after the notice strip has pushed the page down.
  EXPECT_EQ(shown(web->hWnd(), 200, 40), RGB(0, 255, 0));  // below the notice strip
  server.Release();
}

TEST_F(WebBrowserTest, PicturesAndStyleSheetsArriveAfterThePage) {
  // The style sheet makes the whole body yellow. The 40x30 red picture sits after a 30px block
  // with a 50px left margin, covering x 50 to 89 and y 30 to 59.
  server.Serve("/s.css", "body { background: #ffff00; margin: 0 }", "text/css");
  server.Serve("/img/p.bmp", browsertest::Bmp(40, 30, [](int, int) { return 0xFF0000u; }), "image/bmp");
  server.Serve("/page", "<html><head><link rel=stylesheet href='/s.css'></head>"
                        "<body><div style='height:30px'></div><img style='margin-left:50px' src='img/p.bmp'>"
                        "<img src='img/none.bmp' width=10 height=10></body></html>");
  Settle([&] { web->Navigate(url("/page")); });
  // The first sample is inside the picture. The next two are in its left margin and in the block
  // above it, and both show the sheet's yellow.
  EXPECT_EQ(shown(web->hWnd(), 70, 45), RGB(255, 0, 0));
  EXPECT_EQ(shown(web->hWnd(), 45, 45), RGB(255, 255, 0));
  EXPECT_EQ(shown(web->hWnd(), 70, 25), RGB(255, 255, 0));
  // The unserved picture with width and height 10 leaves no mark, and Busy is false once every
  // read of the page has ended, including the failed one.
  EXPECT_EQ(shown(web->hWnd(), 300, 200), RGB(255, 255, 0));
  EXPECT_FALSE(web->Busy());
}

TEST_F(WebBrowserTest, LongPagesScrollByWheelAndKeys) {
  std::string body = "<body style='margin:0'>";
  for (int i = 0; i < 40; ++i) body += "<div style='height:50px'>Zeile</div>";
  server.Serve("/long", body + "<div style='height:50px;background:#ff0000'></div></body>");
  Settle([&] { web->Navigate(url("/long")); });
  // 40 rows of 50px plus the red one give 41 × 50 = 2050.
  EXPECT_EQ(web->ContentHeight(), 41 * 50);
  // A negative wheel delta scrolls down, so ScrollTop rises above 0.
  win::InjectMouseWheel(-120, screenOf(web->hWnd(), 100, 100));
  win::DoEvents();
  EXPECT_GT(web->ScrollTop(), 0);
  web->SetFocus();
  win::InjectKey(win::VK_END, true);
  win::InjectKey(win::VK_END, false);
  win::DoEvents();
  // End scrolls to the content height minus a 300px view, 2050 - 300 = 1750. Row 290 of the view
  // is then page row 2040, inside the red block (2000 to 2049).
  EXPECT_EQ(web->ScrollTop(), 41 * 50 - 300);
  EXPECT_EQ(shown(web->hWnd(), 100, 290), RGB(255, 0, 0));
}

// ------------------------------------------------------------ responses

bool Near(COLORREF c, COLORREF want, int tolerance = 12) {
  // The shifts 0, 8 and 16 pick the red, green and blue bytes of a COLORREF. Each byte may differ
  // by at most the tolerance: with 12, 128 matches 127, but 140 does not match 127.
  for (int shift : {0, 8, 16})
    if (std::abs(static_cast<int>((c >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF)) > tolerance)
      return false;
  return true;
}

TEST_F(WebBrowserTest, WhatIsShownFollowsTheTypeOfTheResponse) {
  const std::string red = "<div style='height:50px;background:#ff0000'>rot</div>";
  // The start page's green block covers rows 0 to 59. A response that is not shown leaves it in
  // place, pushed down by the notice, so (300, 40) is still green.
  server.Serve("/start.html", "<body style='margin:0'><div style='height:60px;background:#00a000'></div></body>");
  server.Serve("/seite.html", "<body style='margin:0'>" + red + "</body>");
  // An empty type sends no Content-Type, and markup without a type is shown as a page.
  server.Serve("/ohne", "<body style='margin:0'>" + red + "</body>", "");
  server.Serve("/text.txt", red, "text/plain; charset=utf-8");
  // The length is given explicitly so the bytes after the embedded zero stay in the string.
  const std::string binary("ZUV\0\x01\x02\x03\xFF packed", 16);
  server.Serve("/haus.ZUV", binary, "application/octet-stream");
  server.Serve("/haus.emo", binary, "application/octet-stream");
  server.Serve("/roh", binary, "");
  server.Serve("/bild.bmp", browsertest::Bmp(8, 8, [](int, int) { return 0xFF0000u; }), "image/bmp");
  const COLORREF green = RGB(0, 160, 0), white = RGB(255, 255, 255);
  const struct {
    std::string target;
    std::string type;  // of a response not shown; empty: shown
    COLORREF at;       // the pixel at (300, 40)
  } cases[] = {
      {"/seite.html", "", RGB(255, 0, 0)},
      {"/ohne", "", RGB(255, 0, 0)},  // no type: markup is a page
      {"/text.txt", "", white},      // the markup as text, nothing red
      {"/haus.ZUV", "application/octet-stream", green},
      {"/haus.emo", "application/octet-stream", green},
      {"/haus.emo?x=1", "application/octet-stream", green},
      {"/roh", "unbekannter Art", green},
      {"/bild.bmp", "image/bmp", green},
  };
  for (const auto& c : cases) {
    // Every case starts from the start page, so "stays where it was" can be checked against it.
    Settle([&] { web->Navigate(url("/start.html")); });
    const size_t before = events.size();
    // Not wrapped in Settle: a response that is not shown raises no event. The wait ends once the
    // browser is idle and either an event came or a notice is set.
    web->Navigate(url(c.target));
    ASSERT_TRUE(PumpUntil([&] { return !web->Busy() && (events.size() > before || !web->Notice().empty()); }));
    if (c.type.empty()) {
      EXPECT_EQ(events.back(), "complete " + url(c.target)) << c.target;
      EXPECT_EQ(web->Notice(), "") << c.target;
      EXPECT_EQ(web->LocationURL(), url(c.target));
    } else {
      // Not shown: said so, and the page before it stays where it was.
      EXPECT_EQ(events.size(), before) << c.target;
      EXPECT_NE(web->Notice().find(c.type), std::string::npos) << c.target << ": " << web->Notice();
      EXPECT_EQ(web->LocationURL(), url("/start.html"));
      EXPECT_EQ(web->History().back(), url("/start.html"));
      // y 2 lies in the notice strip above the page.
      EXPECT_EQ(shown(web->hWnd(), 200, 2), RGB(0xFF, 0xFF, 0xE1)) << "the notice above the page";
      EXPECT_EQ(shown(web->hWnd(), 300, 70), green) << "the page moved below the notice";
    }
    EXPECT_EQ(shown(web->hWnd(), 300, 40), c.at) << c.target;
  }
  // The text page shows the markup as its text.
  Settle([&] { web->Navigate(url("/text.txt")); });
  // The top-left 120 × 30 pixels are searched for dark text (red below 80). The markup is drawn as
  // characters, and the red div is never rendered.
  bool dark = false;
  for (int x = 0; x < 120 && !dark; ++x)
    for (int y = 0; y < 30 && !dark; ++y) dark = GetRValue(shown(web->hWnd(), x, y)) < 80;
  EXPECT_TRUE(dark);
  // The next page shown takes the notice away.
  web->Navigate(url("/haus.emo"));
  ASSERT_TRUE(PumpUntil([&] { return !web->Busy() && !web->Notice().empty(); }));
  Settle([&] { web->Navigate(url("/seite.html")); });
  EXPECT_EQ(web->Notice(), "");
  const auto& history = web->History();
  EXPECT_EQ(history.back(), url("/seite.html"));
  // Responses that were not shown never enter the history.
  for (const auto& h : history) EXPECT_TRUE(h.find("/haus") == std::string::npos && h.find("/roh") == std::string::npos) << h;
}

TEST_F(WebBrowserTest, LinearGradientsAreDrawnAndOtherFormsLeftOut) {
  server.Serve("/g.css", ".gruen { background: linear-gradient(to bottom, #00ff00, #00ff00) }", "text/css");
  server.Serve("/verlauf.html",
               "<head><link rel=stylesheet href=g.css></head><body style='margin:0'>"
               "<div style='height:40px;background:linear-gradient(to right,#ff0000,#0000ff)'></div>"
               "<div style='height:40px;background-image:linear-gradient(#000000 0%,#000000 50%,#ffffff 50%)'></div>"
               "<div style='height:40px;background:-webkit-linear-gradient(left,#00ff00,#00ff00 50%,#0000ff 50%)'></div>"
               "<div style='height:40px;background:radial-gradient(#ff0000,#0000ff)'></div>"
               "<div style='height:40px;background:#ffff00 linear-gradient(90deg,transparent,rgba(0,0,255,1))'></div>"
               "<div class=gruen style='height:40px'></div>"
               "<div style='height:40px;background:linear-gradient(#ff0000)'></div></body>");
  // Each div is 40px high, so the samples at y 20, 45/75, 100, 140, 180, 220 and 260 fall in the
  // seven rows in order.
  Settle([&] { web->Navigate(url("/verlauf.html")); });
  const struct {
    int x, y;
    COLORREF want;
  } samples[] = {
      {2, 20, RGB(255, 0, 0)},     {385, 20, RGB(0, 0, 255)},   {194, 20, RGB(128, 0, 127)},  // to the right
      {200, 45, RGB(0, 0, 0)},     {200, 75, RGB(255, 255, 255)},                              // downwards, hard stop
      {50, 100, RGB(0, 255, 0)},   {300, 100, RGB(0, 0, 255)},                                 // prefixed: from the left
      {200, 140, RGB(255, 255, 255)},                                                          // radial: left out
      {2, 180, RGB(255, 255, 0)},  {385, 180, RGB(0, 0, 255)},                                 // over a colour
      {200, 220, RGB(0, 255, 0)},                                                              // from a style sheet
      {200, 260, RGB(255, 255, 255)},                                                          // one stop: left out
  };
  for (const auto& s : samples) {
    const COLORREF c = shown(web->hWnd(), s.x, s.y);
    // Colours are compared with Near, since blending and rounding move channels by a few steps.
    EXPECT_TRUE(Near(c, s.want)) << s.x << "," << s.y << ": " << std::hex << c;
  }
}

TEST_F(WebBrowserTest, BoxesAreDrawnWithAlphaCornersBorderStylesAndTableBorders) {
  server.Serve("/boxen.html",
               "<body style='margin:0;background:#ffffff'>"
               "<div style='height:40px;background:rgba(0,0,255,0.5)'></div>"
               "<div style='height:60px;width:100px;border-radius:30px;background:#ff0000'></div>"
               "<div style='height:10px;width:300px;border-top:4px dashed #000000'></div>"
               "<table border=1 cellpadding=0 cellspacing=0><tr><td style='width:50px;height:20px;background:#00ff00'>"
               "</td></tr></table>"
               "<div style='position:absolute;left:200px;top:100px;width:100px;height:60px;background:#ffff00;"
               "border:10px dotted rgba(255,0,0,0.5);border-radius:0 0 40px 10px / 0 0 20px 10px'></div>"
               "<div style='position:absolute;left:200px;top:200px;font:bold 60px Arial;color:rgba(0,0,0,0.5)'>"
               "MM</div></body>");
  // The rounded box covers rows 40 to 99 with 30px corners. The dashed border lies at rows 100 to
  // 103, and the table starts below it. The absolute box spans x 200 to 319 and y 100 to 179, its
  // 10px borders included.
  Settle([&] { web->Navigate(url("/boxen.html")); });
  const COLORREF white = RGB(255, 255, 255), red = RGB(255, 0, 0);
  const struct {
    int x, y;
    COLORREF want;
    const char* what;
  } samples[] = {
      {200, 20, RGB(127, 127, 255), "a see-through background over white"},
      {50, 70, red, "inside the rounded box"},
      {1, 41, white, "outside its top left corner"},
      {98, 98, white, "outside its bottom right corner"},
      {99, 70, red, "its straight side"},
      {6, 101, RGB(0, 0, 0), "a dash"},
      {10, 101, white, "the gap after it"},
      {0, 114, RGB(168, 168, 168), "the table's border, its lit side"},
      {25, 125, RGB(0, 255, 0), "the cell inside its own border"},
      {205, 105, RGB(255, 128, 0), "a see-through dot over the box's background"},
      {215, 105, RGB(255, 255, 0), "the gap between dots"},
      {318, 178, white, "outside the elliptic corner"},
      {201, 178, white, "outside the small corner"},
  };
  // Tolerance 16, wider than Near's default, for the blended and anti-aliased edges.
  for (const auto& s : samples)
    EXPECT_TRUE(Near(shown(web->hWnd(), s.x, s.y), s.want, 16))
        << s.what << " at " << s.x << "," << s.y << ": " << std::hex << shown(web->hWnd(), s.x, s.y);
  // The cell's inset border is darker than the table's outset one.
  EXPECT_LT(GetRValue(shown(web->hWnd(), 1, 115)), 100);
  // See-through text: its strokes are grey, never black.
  int darkest = 255;
  // Black text at half opacity over white has strokes no darker than about 128 in green; black
  // would read 0.
  for (int y = 200; y < 270; ++y)
    for (int x = 200; x < 330; ++x) darkest = std::min<int>(darkest, GetGValue(shown(web->hWnd(), x, y)));
  EXPECT_NEAR(darkest, 128, 16);
}

TEST_F(WebBrowserTest, SmallBigSubAndSupAreSizedAndShifted) {
  server.Serve("/hoch.html",
               "<body style='margin:0;font:60px Arial'><p style='margin:20px'>X<sup style='color:#f00'>X</sup>"
               "<sub style='color:#00f'>X</sub><small style='color:#0f0'>X</small><big style='color:#0ff'>X</big></p>");
  // The paragraph is at 60px. sup, sub, small and big each have their own colour so their rows can
  // be told apart.
  Settle([&] { web->Navigate(url("/hoch.html")); });
  // The rows each colour's letter covers.
  struct Rows {
    // A colour never seen keeps top 999 and bottom -1, so its height is -1000. This makes the
    // assertions below fail instead of passing by accident.
    int top = 999, bottom = -1;
    int height() const { return bottom - top; }
  };
  std::map<COLORREF, Rows> rows;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 390; ++x) {
      const COLORREF c = shown(web->hWnd(), x, y);
      // Only exact colours count, so anti-aliased edge pixels are left out of the measured rows.
      for (const COLORREF k : {RGB(0, 0, 0), RGB(255, 0, 0), RGB(0, 0, 255), RGB(0, 255, 0), RGB(0, 255, 255)})
        if (c == k) rows[k].top = std::min(rows[k].top, y), rows[k].bottom = std::max(rows[k].bottom, y);
    }
  const Rows x = rows[RGB(0, 0, 0)], sup = rows[RGB(255, 0, 0)], sub = rows[RGB(0, 0, 255)];
  const Rows small = rows[RGB(0, 255, 0)], big = rows[RGB(0, 255, 255)];
  ASSERT_GT(x.height(), 30);
  // small is the normal size divided by 1.2, big is the normal size times 1.2, and sup is set at
  // the small size.
  EXPECT_NEAR(small.height() * 1.2, x.height(), 3);
  EXPECT_NEAR(big.height(), x.height() * 1.2, 3);
  EXPECT_NEAR(sup.height(), small.height(), 1);
  // Raised by 60 / 3 = 20px and lowered by 60 / 5 = 12px, each within 4px.
  EXPECT_NEAR(x.bottom - sup.bottom, 60 / 3, 4);  // raised by a third of the text's size
  EXPECT_NEAR(sub.bottom - x.bottom, 60 / 5, 4);  // lowered by a fifth
}

TEST_F(WebBrowserTest, PlainTextStopsTabsEveryEightColumns) {
  // "\t#" and "abc\t#" both reach the stop at column 8. After "abcdefgh" the text is already at
  // column 8, so the tab moves "#" on to column 16.
  server.Serve("/spalten.txt", "\t#\n\nabc\t#\n\nabcdefgh\t#\n", "text/plain");
  Settle([&] { web->Navigate(url("/spalten.txt")); });
  // The rightmost dark pixel of each line of text (lines apart by blank ones), top down.
  std::vector<int> ends;
  int lastDarkRow = -99;
  for (int y = 0; y < 150; ++y) {
    int right = -1;
    for (int x = 0; x < 380; ++x)
      if (GetRValue(shown(web->hWnd(), x, y)) < 128) right = x;
    if (right < 0) continue;
    // A dark row more than 6 rows after the previous dark row starts a new line of text. Later
    // rows of the same line only widen its rightmost pixel.
    if (y > lastDarkRow + 6) ends.push_back(right);
    ends.back() = std::max(ends.back(), right);
    lastDarkRow = y;
  }
  ASSERT_EQ(ends.size(), 3u) << testing::PrintToString(ends);
  EXPECT_EQ(ends[0], ends[1]);  // "#" at column 8 in both
  // Columns 8 and 16 are 8 characters apart, so the difference must fall between 6 and 9 pixels
  // per character.
  EXPECT_GT(ends[2] - ends[0], 8 * 6);  // and at column 16
  EXPECT_LT(ends[2] - ends[0], 8 * 9);  // 13 px monospaced letters
}

TEST_F(WebBrowserTest, FragmentsAfterRedirectsAndFragmentsWithoutTargets) {
  std::string page = "<body style='margin:0'>";
  for (int i = 0; i < 40; ++i)
    page += i == 20 ? "<div id=unten style='height:50px;background:#ff0000'></div>" : "<div style='height:50px'>x</div>";
  server.Serve("/lang.html", page + "</body>");
  std::string deep = "<body style='margin:0'>";
  // "tief" sits at nesting depth 290, below the depth at which PreparePage cuts the page, so the
  // element is gone.
  for (int i = 0; i < 300; ++i) deep += i == 290 ? "<div id=tief>" : "<div>";
  server.Serve("/tief.html", deep + "text</body>");
  server.Redirect("/weiter", "/lang.html#unten");
  server.Redirect("/ohne", "/lang.html");
  const struct {
    std::string target;
    int scrollTop;
  } cases[] = {
      {"/weiter", 1000},         // the redirect's fragment
      {"/ohne#unten", 1000},     // the request's, kept over a redirect without one
      {"/lang.html#%75nten", 1000},  // decoded
      {"/lang.html#%zz", 0},      // undecodable: no such element
      {"/tief.html#tief", 0},     // its element lies in the part that was cut
  };
  server.Serve("/zwei.html", "<p>zwei</p>");
  for (const auto& c : cases) {
    // Each case starts from another page, so a scroll position left over from the previous case
    // cannot pass for a scroll to the fragment.
    Settle([&] { web->Navigate(url("/zwei.html")); });
    Settle([&] { web->Navigate(url(c.target)); });
    EXPECT_EQ(web->ScrollTop(), c.scrollTop) << c.target;
    // The location stays the requested URL, also when the server redirected.
    EXPECT_EQ(web->LocationURL(), url(c.target));
  }
  EXPECT_NE(web->Notice(), "");  // the deep page is shown cut
}

TEST_F(WebBrowserTest, FragmentsScrollToTheirAnchorAndHistoryKeepsEachPlace) {
  std::string page = "<body style='margin:0'><a href='#unten' style='display:block;height:50px'>nach unten</a>";
  // The link above is a 50px block, so div i starts at i × 50: "mitte" at 500 and "unten" at 1000.
  for (int i = 1; i < 40; ++i)
    page += i == 10   ? "<div style='height:50px'><a name=mitte>Mitte</a></div>"
            : i == 20 ? "<div id=unten style='height:50px;background:#ff0000'></div>"
                      : "<div style='height:50px'>Zeile</div>";
  server.Serve("/lang.html", page + "</body>");
  server.Serve("/zwei.html", "<p>zwei</p>");
  Settle([&] { web->Navigate(url("/lang.html#unten")); });
  // The fragment never reaches the server.
  EXPECT_EQ(server.log().back().target, "/lang.html");
  EXPECT_EQ(web->ScrollTop(), 1000);
  EXPECT_EQ(shown(web->hWnd(), 100, 10), RGB(255, 0, 0));
  // Another place of the same page: no request, a new entry.
  Settle([&] { web->Navigate(url("/lang.html#mitte")); });
  EXPECT_EQ(web->ScrollTop(), 500);
  // The scroll to 0 happens before the click, so 0 is the place stored for the "#mitte" entry.
  web->ScrollTo(0);
  Settle([&] { click(web->hWnd(), 20, 20); });  // the link "#unten"
  EXPECT_EQ(web->ScrollTop(), 1000);
  EXPECT_EQ(server.log().size(), 1u);
  EXPECT_EQ(web->History(), (std::vector<std::string>{url("/lang.html#unten"), url("/lang.html#mitte"),
                                                       url("/lang.html#unten")}));
  // 1234 is stored with the third entry when the browser leaves for /zwei.html.
  web->ScrollTo(1234);
  Settle([&] { web->Navigate(url("/zwei.html")); });
  EXPECT_EQ(web->ScrollTop(), 0);
  // Back: the page again, where it was left.
  Settle([&] { web->GoBack(); });
  // Going back to another document fetches it again (a third request) and restores the stored
  // 1234. The moves that follow stay within the same document and fetch nothing.
  EXPECT_EQ(server.log().size(), 3u);
  EXPECT_EQ(web->ScrollTop(), 1234);
  Settle([&] { web->GoBack(); });
  EXPECT_EQ(web->ScrollTop(), 0);  // the place "#mitte" was left at
  Settle([&] { web->GoBack(); });
  EXPECT_EQ(web->ScrollTop(), 1000);  // the place "#unten" was left at
  Settle([&] { web->GoForward(); });
  EXPECT_EQ(web->ScrollTop(), 0);
  EXPECT_EQ(server.log().size(), 3u);
  // An anchor that is not there leaves the page at its top.
  Settle([&] { web->Navigate(url("/zwei.html#fehlt")); });
  EXPECT_EQ(web->ScrollTop(), 0);
}

// ------------------------------------------------------------ hostile pages

TEST_F(WebBrowserTest, HostilePagesAreShownCutOrRefusedWithinBounds) {
  using browsertest::Repeat;
  std::string formatting;  // each paragraph reopens every font before it
  // Each <p> reopens every font before it, so the nodes grow with the square of 2500 tags. Per the
  // cases below, this page is refused rather than shown.
  for (int i = 0; i < 2500; ++i) formatting += "<font id=f" + std::to_string(i) + "><p>x";
  const struct {
    std::string name, page;
    bool shown;
  } cases[] = {
      {"divs", Repeat("<div>", 20000) + "Ende", true},
      {"divs100k", Repeat("<div>", 100000) + "Ende", true},
      {"tables", Repeat("<table><tr><td>", 20000) + "Ende", true},
      {"styled tables", Repeat("<div style='display:table'><div style='display:table-cell'>", 5000) + "Ende", true},
      {"fonts", formatting, false},
  };
  // The default depth limit, applied to pages prepared for the browser.
  const int limit = browser::PageLimits{}.maxDepth;
  for (const auto& c : cases) {
    server.Serve("/start.html", "<p>start</p>");
    server.Serve("/boese.html", c.page);
    Settle([&] { web->Navigate(url("/start.html")); });
    const size_t before = events.size();
    web->Navigate(url("/boese.html"));
    ASSERT_TRUE(PumpUntil([&] { return !web->Busy() && (events.size() > before || !web->Notice().empty()); }))
        << c.name;
    EXPECT_FALSE(web->Notice().empty()) << c.name;
    EXPECT_EQ(web->LocationURL(), url(c.shown ? "/boese.html" : "/start.html")) << c.name;
    if (c.shown) {
      // Cut to the limit: its text is there, some lines high at most.
      EXPECT_GT(web->ContentHeight(), 0) << c.name;
      // At most about 40px for each allowed level of nesting.
      EXPECT_LT(web->ContentHeight(), limit * 40) << c.name;
      // Paints the cut page at once, so drawing it is exercised as well as laying it out.
      win::UpdateWindow(web->hWnd());
    }
  }
}

TEST_F(WebBrowserTest, ThePicturesOfAPageShareOneBudget) {
  // 1000 x 1000 pixels in a few kilobytes.
  const auto gif = fixtures::Gif(1000, 1000, std::vector<uint8_t>(1000 * 1000, 1), {0xFFFFFF, 0x3060C0});
  server.Serve("/gross.gif", std::string(gif.begin(), gif.end()), "image/gif");
  std::string page = "<body style='margin:0'>";
  // A different query on each picture keeps the eight requests apart.
  for (int i = 0; i < 8; ++i) page += "<img style='display:block' src='gross.gif?n=" + std::to_string(i) + "'>";
  server.Serve("/bilder.html", page + "</body>");
  // 10 << 20 is 10,485,760 bytes for the page's pictures together.
  web->SetPictureBudget(int64_t{10} << 20);  // two of them (the usual budget holds two dozen)
  Settle([&] { web->Navigate(url("/bilder.html")); });
  // The file stays small, so the budget that counts is the one for decoded pictures, not the bytes
  // that were read.
  ASSERT_LT(gif.size(), 20000u);
  // Each picture shown is 1000 pixels high; those past the budget are left out.
  EXPECT_EQ(web->ContentHeight(), 2 * 1000);
  EXPECT_EQ(shown(web->hWnd(), 100, 100), RGB(0x30, 0x60, 0xC0));
}

// ------------------------------------------------------------ objects

constexpr const char* kBoxClsid = "{6B0A7E10-3C52-4D0B-9E61-5A1F00C0B0C5}";

// Creates the key (or opens it if it exists) under HKEY_CLASSES_ROOT and sets its unnamed default
// value. The size includes the terminating zero.
void SetClassText(const std::string& key, const std::string& value) {
  winreg::HKEY k = 0;
  // ASSERT_EQ returns from this function at once if the key cannot be created, and the test fails.
  ASSERT_EQ(winreg::RegCreateKeyEx(winreg::HKEY_CLASSES_ROOT, key, 0, "", 0, winreg::KEY_WRITE, nullptr, &k, nullptr),
            winreg::ERROR_SUCCESS);
  winreg::RegSetValueEx(k, "", 0, winreg::REG_SZ, reinterpret_cast<const uint8_t*>(value.c_str()),
                        static_cast<uint32_t>(value.size() + 1));
  winreg::RegCloseKey(k);
}

// The test control's library is registered as the installer registers a
// control library; the process has not loaded it.
class PageObjectTest : public WebBrowserTest {
 protected:
  void SetUp() override {
    WebBrowserTest::SetUp();
    winreg::SetStoreFile({});
    // The ProgID points to the CLSID, and the CLSID's InprocServer32 entry points to the test
    // control's library. Both names are then allowed as page classes.
    SetClassText("BrowserTest.Box\\CLSID", kBoxClsid);
    SetClassText(std::string("CLSID\\") + kBoxClsid + "\\InprocServer32", winfs::ToWindows(KV_TEST_CONTROL));
    pagehost::SetPageClasses({kBoxClsid, "BrowserTest.Box"});
  }
  void TearDown() override {
    // An empty list restores the system's own page controls, as the later test relies on.
    pagehost::SetPageClasses({});
    WebBrowserTest::TearDown();
  }
  // What the screen shows at a point of the browser, its child windows included.
  COLORREF onScreen(int x, int y) {
    shown(web->hWnd(), x, y);
    const POINT p = screenOf(web->hWnd(), x, y);
    // The pixel comes from the composed screen, so the control's child window counts, not just the
    // browser's own drawing.
    return win::ComposeScreen()->GetPixel(p.x, p.y);
  }
  forms::ExtenderRef Only() {
    const auto objects = web->PageObjects();
    // Null when the page has no object or more than one.
    return objects.size() == 1 ? objects[0] : nullptr;
  }
  winfs::ScopedUserBase base;
};

TEST_F(PageObjectTest, ControlSitsInItsBoxReadsThePageAndGoesWithIt) {
  // The ProgID is looked up without regard to case.
  EXPECT_EQ(pagehost::RegisteredLibrary("browsertest.box"), winfs::ToWindows(KV_TEST_CONTROL));
  std::string page = "<body style='margin:0'><div style='height:40px'></div>"
                     "<object classid='clsid:6b0a7e10-3c52-4d0b-9e61-5a1f00c0b0c5' width=120 height=50>"
                     "<param name=Mode value=1>Ohne Control</object>"
                     "<input type=hidden name=ZMRProject value=' haus eins.zuv'>";
  for (int i = 0; i < 20; ++i) page += "<div style='height:50px'>Zeile</div>";
  server.Serve("/angebot.html", page + "</body>");
  server.Serve("/weiter.html", "<p>weiter</p>");
  Settle([&] { web->Navigate(url("/angebot.html")); });
  auto site = Only();
  ASSERT_TRUE(site);
  // The box starts after the 40px block and takes its size from the width and height attributes.
  EXPECT_EQ(site->PixelRect().left, 0);
  EXPECT_EQ(site->PixelRect().top, 40);
  EXPECT_EQ(site->PixelRect().width(), 120);
  EXPECT_EQ(site->PixelRect().height(), 50);
  EXPECT_EQ(onScreen(60, 65), RGB(0, 128, 255));
  EXPECT_EQ(onScreen(60, 20), RGB(255, 255, 255));
  EXPECT_EQ(onScreen(130, 65), RGB(255, 255, 255));  // its fallback text is not shown
  EXPECT_EQ(site->get("PageUrl").toString(), url("/angebot.html"));
  // The hidden input's value reaches the control with its leading space kept, and Mode=1 from the
  // param shows up as Shows.
  EXPECT_EQ(site->get("Project").toString(), " haus eins.zuv");
  EXPECT_EQ(site->get("Shows").toI4(), 1);

  // Scrolling moves it with its box.
  web->ScrollTo(30);
  // After a 30px scroll, the top is 40 - 30 = 10.
  EXPECT_EQ(site->PixelRect().top, 10);
  EXPECT_EQ(onScreen(60, 15), RGB(0, 128, 255));
  EXPECT_EQ(onScreen(60, 5), RGB(255, 255, 255));
  EXPECT_EQ(Only(), site);

  // The next page takes the control and the document away.
  std::weak_ptr<forms::UserControl> control = site->Object();
  // Dropping the test's own reference lets the weak pointer expire once the next page releases the
  // control.
  site.reset();
  Settle([&] { web->Navigate(url("/weiter.html")); });
  EXPECT_TRUE(web->PageObjects().empty());
  ASSERT_TRUE(pagehost::FindPageDocument(web->hWnd()));
  EXPECT_EQ(pagehost::FindPageDocument(web->hWnd())->Url(), url("/weiter.html"));
  // The document now belongs to /weiter.html, which has no ZMRProject element.
  EXPECT_FALSE(pagehost::FindPageDocument(web->hWnd())->ElementValue("ZMRProject"));
  ASSERT_TRUE(PumpUntil([&] { return control.expired(); }));
  Settle([&] { web->Navigate("about:blank"); });
  // about:blank leaves the browser with no page document.
  EXPECT_EQ(pagehost::FindPageDocument(web->hWnd()), nullptr);
}

TEST_F(PageObjectTest, UnknownClassesLeaveTheirBoxesEmpty) {
  server.Serve("/p", "<body style='margin:0'>"
                     "<object classid='clsid:00000000-0000-0000-0000-0000000000AA' width=100 height=30></object>"
                     "<object classid='No.Such.Control' width=30 height=30></object>"
                     "<object width=30 height=30></object>"
                     "<span style='display:inline-block;width:20px;height:30px;background:#ff0000'></span></body>");
  Settle([&] { web->Navigate(url("/p")); });
  // Each unplaced object still gets an entry, null.
  EXPECT_EQ(web->PageObjects(), (std::vector<forms::ExtenderRef>{nullptr, nullptr, nullptr}));
  EXPECT_EQ(onScreen(50, 15), RGB(255, 255, 255));
  // The three empty boxes still take up room, 100 + 30 + 30 = 160px, so the red span covers x 160
  // to 179.
  EXPECT_EQ(onScreen(170, 15), RGB(255, 0, 0));  // after the three boxes
}

// A registered class that pages may not place is refused; the element
// shows the page's fallback content instead.
TEST_F(PageObjectTest, ClassesPagesMayNotPlaceShowTheFallbackContent) {
  server.Serve("/p", "<body style='margin:0'>"
                     "<object classid='clsid:6b0a7e10-3c52-4d0b-9e61-5a1f00c0b0c5' width=120 height=50>"
                     "<div style='width:120px;height:50px;background:#00ff00'></div></object></body>");
  // The list allows only another class, so the registered box is refused.
  pagehost::SetPageClasses({"KV_ZMRT.TControl"});
  Settle([&] { web->Navigate(url("/p")); });
  EXPECT_EQ(web->PageObjects(), std::vector<forms::ExtenderRef>{nullptr});
  EXPECT_EQ(onScreen(60, 25), RGB(0, 255, 0));
  pagehost::SetPageClasses({});  // the system's page controls
  EXPECT_TRUE(pagehost::PagePlaceable("{d6f1a2b3-5e7c-4a19-9b0d-2c8e4f6a7b31}"));
  EXPECT_TRUE(pagehost::PagePlaceable("kv_publicloader.publichttp"));
  EXPECT_FALSE(pagehost::PagePlaceable(kBoxClsid));
  EXPECT_FALSE(pagehost::PagePlaceable("KEVOR_3DZMX.KEVOR_3D"));
  // The default list does not contain the box either, as the checks above show.
  Settle([&] { web->Navigate(url("/p")); });
  EXPECT_EQ(web->PageObjects(), std::vector<forms::ExtenderRef>{nullptr});
}

// However many objects a page has, it places a few controls; the others
// show their fallback content.
TEST_F(PageObjectTest, APagePlacesAFewControls) {
  std::string page = "<body style='margin:0'>";
  for (int i = 0; i < 40; ++i)
    page += "<object classid='clsid:6b0a7e10-3c52-4d0b-9e61-5a1f00c0b0c5' width=40 height=20>"
            "<div style='width:40px;height:20px;background:#00ff00'></div></object>";
  server.Serve("/viele.html", page + "</body>");
  Settle([&] { web->Navigate(url("/viele.html")); });
  const auto objects = web->PageObjects();
  ASSERT_EQ(objects.size(), 40u);
  // Only the first 8 objects get controls. Each box is 40px wide, so the 8th spans x 280 to 319
  // and the 9th spans 320 to 359.
  for (size_t i = 0; i < objects.size(); ++i) EXPECT_EQ(objects[i] != nullptr, i < 8) << i;
  EXPECT_EQ(onScreen(300, 10), RGB(0, 128, 255));  // the 8th: a control
  EXPECT_EQ(onScreen(340, 10), RGB(0, 255, 0));    // the 9th: its fallback
  web->ScrollTo(20);  // the page laid out again keeps its controls
  // A scroll that lays the page out again keeps the first control as the same object.
  EXPECT_EQ(web->PageObjects()[0], objects[0]);
}

TEST(PageViewDocument, ElementValuesAndObjectClasses) {
  browser::PageView page({});
  // Values are found by name or by id. The first of two inputs named "dup" wins, entities are
  // decoded, a textarea keeps its line break, and a div yields its text with the markup removed.
  page.Load("<form><input name=a value=' eins '><input name=leer><textarea name=t>Zeilen\ntext</textarea>"
            "<select name=s><option value=1>x</select><div id=d>Text <b>fett</b></div>"
            "<input name=dup value=erstes><input name=dup value=zweites><input type=hidden id=h value='a&amp;b'></form>"
            "<object classid='CLSID:{6B0A7E10-3C52-4D0B-9E61-5A1F00C0B0C5}'></object>"
            "<object classid=' KV_ZMRT.TControl '></object><object data=x.bin></object>",
            "http://127.0.0.1/seite.html");
  const struct {
    const char* name;
    std::optional<std::string> value;
  } cases[] = {
      {"a", " eins "}, {"leer", ""}, {"t", "Zeilen\ntext"}, {"d", "Text fett"},
      {"dup", "erstes"}, {"h", "a&b"}, {"fehlt", std::nullopt}, {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(page.ElementValue(c.name), c.value) << c.name;
  std::vector<std::string> classes;
  for (const auto& o : page.Objects()) classes.push_back(o.classId);
  // "CLSID:{...}" is reduced to the braced form in upper case, a ProgID is trimmed of spaces, and
  // an object without a classid gives an empty class.
  EXPECT_EQ(classes, (std::vector<std::string>{kBoxClsid, "KV_ZMRT.TControl", ""}));
}

}  // namespace
