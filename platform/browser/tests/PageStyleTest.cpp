// Style as the layout engine gets it: CSS rewritten (gradients marked only
// where they are functions, hsl colours as rgb), the presentational
// attributes of old pages as declarations, gradients whose values are
// worked out while a page is shown.
#include <gtest/gtest.h>

#include "platform/browser/Gradient.h"
#include "platform/browser/PageSource.h"

namespace {

using browser::MarkGradients;

// Each case runs the whole text through MarkGradients and compares it exactly, so a single extra
// space or a changed letter outside a conversion fails. The worked hsl values follow the usual
// conversion: hsl(120, 100%, 25%) has chroma 0.5, so green is 0.5 × 255 ≈ 128 and red and blue
// stay 0. A hue of -120 wraps to 240 (blue), and 0.5turn is 180 degrees (cyan), with the 25% alpha
// written as 0.25.
TEST(PageStyle, CssIsRewrittenOnlyOutsideStringsCommentsAndUrls) {
  const struct {
    std::string css, want;
  } cases[] = {
      {"a{color:hsl(120, 100%, 25%)}", "a{color:rgb(0, 128, 0)}"},
      {"a{color:HSLA(0,100%,50%,0.5)}", "a{color:rgba(255, 0, 0, 0.5)}"},
      {"a{color:hsl(0.5turn 100% 50% / 25%)}", "a{color:rgba(0, 255, 255, 0.25)}"},
      {"a{color:hsl(240deg, 100%, 50%)}", "a{color:rgb(0, 0, 255)}"},
      {"a{color:hsl(-120, 100%, 50%)}", "a{color:rgb(0, 0, 255)}"},
      {"a{color:hsl(red)}", "a{color:hsl(red)}"},  // no hsl colour: as it stands
      {"a{background:url(linear-gradient(red,blue).gif)}", "a{background:url(linear-gradient(red,blue).gif)}"},
      {"a{background:url('hsl(1,1%,1%).gif')}", "a{background:url('hsl(1,1%,1%).gif')}"},
      {"a:after{content:\"linear-gradient(red,blue)\"}", "a:after{content:\"linear-gradient(red,blue)\"}"},
      {"a{content:'it\\'s hsl(0,0%,0%)'}", "a{content:'it\\'s hsl(0,0%,0%)'}"},
      {"/* hsl(0,0%,0%) linear-gradient(red,blue) */", "/* hsl(0,0%,0%) linear-gradient(red,blue) */"},
      {"a{width:calc(100% - hsl(0,0%,0%))}", "a{width:calc(100% - rgb(0, 0, 0))}"},
      {"a{background:linear-gradient(red", "a{background:linear-gradient(red"},  // unclosed
  };
  // The same rewriter handles strings, comments, url() and calc(); only the calc case and the hsl
  // forms may change.
  for (const auto& c : cases) EXPECT_EQ(MarkGradients(c.css), c.want) << c.css;
  // A gradient's hsl stops reach its reader as rgb.
  const std::string marked = MarkGradients("b{background:linear-gradient(hsl(0,100%,50%), #fff)}");
  // Adding 4 skips the letters "url(", so open indexes the marker's first character. The marker is
  // cut at the next ')', so it must contain none itself.
  const size_t open = marked.find("url(") + 4;
  // GradientOf turns the marker back into the gradient, whose hsl stop now reads rgb(255, 0, 0)
  // while #fff is kept as written.
  EXPECT_EQ(browser::GradientOf(marked.substr(open, marked.find(')', open) - open)),
            "linear-gradient(rgb(255, 0, 0), #fff)");
}

// Converted attributes go into a style attribute ahead of any style the element already has, so
// the element's own declarations come later and win. Font sizes follow the legacy 1 to 7 scale: +1
// counts from 3 to give 4 (18px), 7 gives 48px and 1 gives 10px. A table's border gives the table
// an outset border and its cells a 1px inset one, while border=0 gives the cells none.
TEST(PageStyle, PresentationalAttributesBecomeStyleBeforeTheElementsOwn) {
  const struct {
    std::string page, contains;
  } cases[] = {
      {"<table border=2 cellspacing=3><tr><td>x</table>", "<table border=\"2\" cellspacing=\"3\" style=\"border: 2px outset; border-spacing: 3px; \">"},
      {"<table border><tr><td>x</table>", "style=\"border: 1px outset; \""},
      {"<table border=1 cellpadding=5><tr><td>x</table>", "<td style=\"border: 1px inset; padding: 5px; \">"},
      {"<table border=0 cellpadding=5><tr><td height=60>x</table>", "<td height=\"60\" style=\"padding: 5px; height: 60px; \">"},
      // Only the table around the cell counts.
      {"<table border=1><tr><td><table><tr><td>x</table></table>", "<td>x</td>"},
      {"<table align=center><tr><td align=right valign=top bgcolor=ffcc00>x</table>",
       "<td align=\"right\" valign=\"top\" bgcolor=\"ffcc00\" style=\"background-color: #ffcc00; text-align: right; vertical-align: top; \">"},
      {"<body leftmargin=0 topmargin=4 marginwidth=2 bgcolor=#ffffee>",
       "style=\"background-color: #ffffee; margin-left: 0px; margin-right: 2px; margin-top: 4px; \""},
      {"<font face=\"Arial, Helvetica\" size=+1 color=red>x</font>",
       "style=\"font-family: Arial, Helvetica; font-size: 18px; color: red; \""},
      {"<font size=7>x</font><font size=1>y</font>", "font-size: 48px; \">x</font><font size=\"1\" style=\"font-size: 10px; \">"},
      {"<p align=center style='color:red'>x</p>", "style=\"text-align: center; color:red\""},
      {"<img src=a.gif align=left hspace=4>", "style=\"float: left; margin-left: 4px; margin-right: 4px; \""},
      // Values that would break out of the declaration are left out.
      {"<font face='x;}body{display:none' color='red;x'>y</font>", "<font face=\"x;}body{display:none\" color=\"red;x\">y"},
      {"<table cellpadding='5;color:red'><tr><td>x</table>", "<td>x</td>"},
      {"<div style='background:hsl(0,100%,50%)'>x</div>", "style=\"background:rgb(255, 0, 0)\""},
  };
  // PreparePage with default limits; each case only checks that the expected fragment appears
  // somewhere in the written page.
  for (const auto& c : cases) {
    const auto page = browser::PreparePage(c.page);
    ASSERT_TRUE(page) << c.page;
    EXPECT_NE(page->html.find(c.contains), std::string::npos) << c.page << "\n -> " << page->html;
  }
}

// The colour reader knows only red and blue. A stop whose colour or position depends on var(),
// calc() or attr() is dropped or loses its position, but a plain unknown colour such as green, or
// an em position, refuses the whole gradient. So does a gradient left with fewer than two stops.
TEST(PageStyle, GradientsWithComputedValuesDrawWhatCanBeRead) {
  const browser::ColorReader color = [](const std::string& s) -> std::optional<litehtml::web_color> {
    if (s == "red") return litehtml::web_color(255, 0, 0);
    if (s == "blue") return litehtml::web_color(0, 0, 255);
    return std::nullopt;
  };
  const struct {
    std::string text;
    size_t stops;  // 0: nothing drawn
  } cases[] = {
      {"linear-gradient(var(--dir), red, blue)", 2},
      {"linear-gradient(red, var(--c), blue)", 2},
      {"linear-gradient(red calc(10% + 5px), blue)", 2},
      {"linear-gradient(to right, red attr(data-x), blue 50%)", 2},
      {"linear-gradient(red, var(--c))", 0},  // one stop left
      {"linear-gradient(red, green, blue)", 0},  // an unknown colour without a reason
      {"linear-gradient(red 1em, blue)", 0},
  };
  for (const auto& c : cases) {
    const auto g = browser::ParseLinearGradient(c.text, color);
    EXPECT_EQ(g ? g->stops.size() : 0u, c.stops) << c.text;
  }
  // calc(5%) is a computed position, so the first stop keeps its colour but loses its place; the
  // second keeps 80%.
  const auto g = browser::ParseLinearGradient("linear-gradient(to right, red calc(5%), blue 80%)", color);
  ASSERT_TRUE(g);
  EXPECT_FALSE(g->stops[0].at);  // placed as if it had no position
  // Positions are read as fractions of the gradient line, so 80% becomes 0.8.
  EXPECT_NEAR(*g->stops[1].at, 0.8, 1e-6);
}

}  // namespace
