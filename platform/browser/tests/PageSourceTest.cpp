// The page as the layout engine gets it: the same page where nothing is
// left out, nesting and nodes cut at their limits, the parse's memory
// bounded, gradients marked.
#include <gtest/gtest.h>

#include "PageServer.h"
#include "platform/browser/PageSource.h"

namespace {

using browser::PageLimits;
using browser::PreparePage;
using browsertest::Repeat;

size_t Count(const std::string& s, const std::string& part) {
  size_t n = 0;
  for (size_t at = s.find(part); at != std::string::npos; at = s.find(part, at + 1)) ++n;
  return n;
}

TEST(PageSource, WrittenAgainWithoutLoss) {
  const struct {
    std::string page, contains;
  } cases[] = {
      {"<p>a &amp; b &lt; c &gt; d</p>", "<p>a &amp; b &lt; c &gt; d</p>"},
      // A line break that opens these is eaten by each parse.
      {"<pre>\n\nzwei\n</pre>", "<pre>\n\nzwei\n</pre>"},
      {"<textarea name=t>\n\nx &lt;y</textarea>", "<textarea name=\"t\">\n\nx &lt;y</textarea>"},
      {"<script>if (a<b) x='</p>';</script>", "<script>if (a<b) x='</p>';</script>"},
      {"<div title='a\"b&amp;c'>x</div>", "<div title=\"a&quot;b&amp;c\">x</div>"},
      {"<table><tr><td>1<td>2</table>", "<table><tbody><tr><td>1</td><td>2</td></tr></tbody></table>"},
      {"<p>eins<p>zwei", "<p>eins</p><p>zwei</p>"},
      {"<a name=1>x<a name=2>y", "<a name=\"1\">x</a><a name=\"2\">y</a>"},
      {"<b>x<i>y</b>z</i>", "<b>x<i>y</i></b><i>z</i>"},
      {"<img src=a.gif><br><input value=' v '>", "<img src=\"a.gif\"><br><input value=\" v \">"},
      {"<plaintext><b>", "<pre>&lt;b&gt;</pre>"},
      {"<my-tag data-x=1>t</my-tag>", "<my-tag data-x=\"1\">t</my-tag>"},
      {"<svg><style>&lt;div&gt;</style></svg>", "<svg><style>&lt;div&gt;</style></svg>"},
      {"<style>.a{background:linear-gradient(red,blue)}</style>", ".a{background:url(x-gradient:"},
      {"<div style='background: -webkit-linear-gradient(top, red, blue) '>", "background: url(x-gradient:"},
  };
  for (const auto& c : cases) {
    const auto page = PreparePage(c.page);
    ASSERT_TRUE(page) << c.page;
    EXPECT_NE(page->html.find(c.contains), std::string::npos) << c.page << "\n -> " << page->html;
    EXPECT_FALSE(page->cut) << c.page;
  }
  const std::string marked = browser::MarkGradients("a: linear-gradient(to right, rgb(1,2,3), #fff) b");
  ASSERT_TRUE(marked.starts_with("a: url(") && marked.ends_with(") b")) << marked;
  EXPECT_EQ(browser::GradientOf(marked.substr(7, marked.size() - 10)), "linear-gradient(to right, rgb(1,2,3), #fff)");
}

TEST(PageSource, NestingAndNodesAreCutAndTheParseBounded) {
  PageLimits limits;
  limits.maxDepth = 50;
  limits.maxNodes = 1000;
  const struct {
    std::string name, page;
    bool cut;
  } cases[] = {
      {"divs", Repeat("<div>", 300) + "tief", true},
      {"tables", Repeat("<table><tr><td>", 300) + "tief", true},
      {"spans closed", Repeat("<span>", 300) + Repeat("</span>", 300) + "flach", true},
      {"paragraphs", Repeat("<p>Absatz", 300), false},    // each closes the one before
      {"items", "<ul>" + Repeat("<li>Punkt", 300), false},  // likewise
      {"cells", "<table>" + Repeat("<tr><td>a<td>b", 100) + "</table>", false},
      {"many nodes", Repeat("<b>x</b>", 800), true},
      {"many items", "<ul>" + Repeat("<li>", 100000), true},
  };
  for (const auto& c : cases) {
    const auto page = PreparePage(c.page, limits);
    ASSERT_TRUE(page) << c.name;
    EXPECT_EQ(page->cut, c.cut) << c.name;
    // Parsed again, what was written stays within the limits.
    const auto again = PreparePage(page->html, limits);
    ASSERT_TRUE(again) << c.name;
    EXPECT_FALSE(again->cut) << c.name;
  }
  // The text of what was not nested further stays.
  EXPECT_NE(PreparePage(Repeat("<div>", 300) + "tief", limits)->html.find("tief"), std::string::npos);
  EXPECT_LE(Count(PreparePage(Repeat("<div>", 300), limits)->html, "<div>"), 50u);
  // A parse that needs more memory than allowed: refused.
  // Each paragraph reopens every font before it: nodes grow as the square of the tags.
  std::string fonts;
  for (int i = 0; i < 300; ++i) fonts += "<font id=f" + std::to_string(i) + "><p>x";
  limits.parseMemory = 1 << 20;
  EXPECT_FALSE(PreparePage(fonts, limits));
  EXPECT_TRUE(PreparePage("<p>klein</p>", limits));
}

}  // namespace
