// Hostile pages and style sheets through the browser control, each with the
// limit that ends it: sheets that import themselves or each other, import
// chains and sheets past the page's budget, background tiles at far
// positions, gradients with many stops. Each page must end shown (cut where
// the limits cut it), drawn, and scrolled a page down.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "BrowserFixture.h"
#include "PageServer.h"
#include "platform/browser/GradientPainter.h"
#include "platform/browser/PageView.h"

namespace {

using browsertest::Bmp;
using browsertest::Repeat;
using browsertest::WebBrowserTest;
using namespace win32;

// The top block of every page: the sheets colour it.
constexpr const char* kBody = "<body style='margin:0'><div id=t style='height:40px'></div><p>Text</p>"
                              "<div style='height:2000px'></div></body>";

std::string Links(int from, int to) {
  std::string links;
  for (int i = from; i <= to; ++i) links += "<link rel=stylesheet href='/s" + std::to_string(i) + ".css'>";
  return links;
}

// A sheet of `bytes` that colours the top block.
std::string Padded(const std::string& color, size_t bytes) {
  const std::string rule = "#t{background:" + color + "}";
  return rule + "/*" + std::string(bytes > rule.size() + 4 ? bytes - rule.size() - 4 : 0, 'x') + "*/";
}

std::string ManyStops(int n) {
  std::string g = "linear-gradient(to right, #ff0000 0px, #ff0000 100px";
  for (int i = 0; i < n; ++i) g += ", #0000ff";
  return g + ")";
}

TEST_F(WebBrowserTest, HostileStyleSheetsAndBackgroundsEndWithinTheirLimits) {
  const std::string red = Bmp(1, 1, [](int, int) { return 0xFF0000u; });
  const std::string rgb = Bmp(3, 1, [](int x, int) { return 0xFF0000u >> (8 * x); });
  std::map<std::string, std::string> chain;  // each imports the next; only the deepest allowed one colours
  for (int i = 1; i <= 8; ++i)
    chain["/s" + std::to_string(i) + ".css"] =
        "@import url(s" + std::to_string(i + 1) + ".css);" + (i == browser::kMaxImportDepth ? "#t{background:#0000ff}" : "");
  std::map<std::string, std::string> many;
  for (int i = 1; i <= 100; ++i) many["/s" + std::to_string(i) + ".css"] = "p{margin:0}";
  const size_t budget = static_cast<size_t>(browser::kPageStyleSheetBudget);
  const struct Case {
    std::string name, head;
    std::map<std::string, std::string> sheets;
    std::map<std::string, std::string> pictures;
    std::string style;  // of the top block
    std::optional<COLORREF> left, right;  // at (10, 20) and (300, 20)
    bool cut;
    size_t maxRequests;
  } cases[] = {
      {"imports itself", Links(1, 1), {{"/s1.css", "@import url(s1.css); #t{background:#ff0000}"}}, {}, "",
       RGB(255, 0, 0), RGB(255, 0, 0), false, 2},
      {"import each other", Links(1, 1),
       {{"/s1.css", "@import url(s2.css); #t{background:#00ff00}"}, {"/s2.css", "@import url(\"s1.css\"); p{color:red}"}}, {}, "",
       RGB(0, 255, 0), RGB(0, 255, 0), false, 3},
      {"large sheets in a cycle", Links(1, 1),
       {{"/s1.css", "@import url(s2.css);" + Padded("#ff0000", 1 << 20)},
        {"/s2.css", "@import url(s1.css);" + Padded("#0000ff", 1 << 20)}},
       {}, "", RGB(255, 0, 0), RGB(255, 0, 0), false, 3},
      {"imported a few levels deep", Links(1, 1), chain, {}, "", RGB(0, 0, 255), RGB(0, 0, 255), false,
       1 + browser::kMaxImportDepth},
      {"a sheet past the budget", Links(1, 1), {{"/s1.css", Padded("#ff0000", budget + 1000)}}, {}, "",
       RGB(255, 255, 255), RGB(255, 255, 255), true, 2},
      {"sheets past the budget together", Links(1, 3),
       {{"/s1.css", Padded("#ff0000", budget / 2)}, {"/s2.css", Padded("#ff0000", budget / 2)},
        {"/s3.css", Padded("#ff0000", budget / 2)}},
       {}, "", RGB(255, 0, 0), RGB(255, 0, 0), true, 4},
      {"many sheets", Links(1, 100), many, {}, "", std::nullopt, std::nullopt, true, 1 + browser::kMaxStyleSheets},
      // Tiles start at -2000000000 (1 mod 3): red at 10, blue at 300.
      {"a tile far to the left", "", {}, {{"/p.bmp", rgb}},
       "background:url(/p.bmp) repeat;background-position:-2000000000px 0", RGB(255, 0, 0), RGB(0, 0, 255), false, 2},
      {"a tile far below", "", {}, {{"/p.bmp", red}}, "background:url(/p.bmp);background-position:0 1999999999px",
       RGB(255, 0, 0), RGB(255, 0, 0), false, 2},
      {"a tile far away, not repeated", "", {}, {{"/p.bmp", red}},
       "background:url(/p.bmp) no-repeat;background-position:2147483000px 0", RGB(255, 255, 255), RGB(255, 255, 255),
       false, 2},
      {"many stops", "", {}, {}, "background:" + ManyStops(100000), RGB(255, 0, 0), RGB(0, 0, 255), false, 1},
      {"many stops in a sheet", Links(1, 1), {{"/s1.css", "#t{background:" + ManyStops(20000) + "}"}}, {}, "",
       RGB(255, 0, 0), RGB(0, 0, 255), false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& [path, css] : c.sheets) server.Serve(path, css, "text/css");
    for (const auto& [path, bytes] : c.pictures) server.Serve(path, bytes, "image/bmp");
    std::string page = "<head>" + c.head + "</head>" + kBody;
    if (!c.style.empty()) page.replace(page.find("height:40px"), 11, "height:40px;" + c.style);
    server.Serve("/boese.html", page);
    server.ClearLog();
    Settle([&] { web->Navigate(url("/boese.html")); });
    EXPECT_EQ(events.back(), "complete " + url("/boese.html"));
    EXPECT_EQ(!web->Notice().empty(), c.cut) << web->Notice();
    const int top = web->Notice().empty() ? 0 : 24;
    if (c.left) EXPECT_EQ(shown(web->hWnd(), 10, top + 20), *c.left);
    if (c.right) EXPECT_EQ(shown(web->hWnd(), 300, top + 20), *c.right);
    // Each sheet is asked for once at most.
    std::map<std::string, int> asked;
    for (const auto& r : server.log()) ++asked[r.target];
    EXPECT_LE(server.log().size(), c.maxRequests);
    for (const auto& [target, n] : asked) EXPECT_EQ(n, 1) << target;
    // A page down draws again.
    web->ScrollTo(web->ScrollTop() + 250);
    EXPECT_EQ(shown(web->hWnd(), 200, 150), RGB(255, 255, 255));
    for (const auto& [path, css] : c.sheets) server.Serve(path, "", "text/css");
  }
}

// Stops are laid out along the line in order; past the cap they are
// resampled, and what the line shows stays where it was.
TEST(GradientStops, LaidOutInOrderAndMergedPastTheCap) {
  const auto stop = [](uint8_t r, uint8_t b, std::optional<double> at) {
    return browser::LinearGradient::Stop{litehtml::web_color(r, 0, b), at, true};
  };
  browser::LinearGradient few;
  few.stops = {stop(255, 0, {}), stop(0, 0, 0.3), stop(0, 0, 0.1), stop(0, 0, {}), stop(0, 255, {})};
  std::vector<double> at;
  for (const auto& s : browser::LayOutStops(few, 200).stops) at.push_back(s.at);
  // A stop behind the one ahead of it moves up to it; missing ones spread evenly.
  EXPECT_EQ(at, (std::vector<double>{0, 60, 60, 130, 200}));

  browser::LinearGradient many;  // red to the middle, then blue, in 6,000 stops
  for (int i = 0; i < 6000; ++i) many.stops.push_back(stop(i < 3000 ? 255 : 0, i < 3000 ? 0 : 255, i / 5999.0));
  const auto run = browser::LayOutStops(many, 1000);
  ASSERT_LE(run.stops.size(), browser::kMaxGradientStops);
  ASSERT_GE(run.stops.size(), 2u);
  EXPECT_EQ(run.stops.front().at, 0);
  EXPECT_EQ(run.stops.back().at, 1000);
  for (size_t i = 1; i < run.stops.size(); ++i) {
    EXPECT_LE(run.stops[i - 1].at, run.stops[i].at);
    if (run.stops[i].at < 495) EXPECT_EQ(run.stops[i].r, 255) << run.stops[i].at;
    if (run.stops[i].at > 505) EXPECT_EQ(run.stops[i].b, 255) << run.stops[i].at;
  }
}

}  // namespace
