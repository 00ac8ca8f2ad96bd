/*
 * Checks PlanPages, which collects samples into pages by page name and lays out each page within a
 * given width and height limit, moving overflow onto further pages. A shared helper checks that
 * every sample index is placed exactly once and stays inside the bounds. One test covers grouping
 * and order, the other the continuation pages named "W 2", "W 3" and so on.
 */
#include "tools/gallery/PagePlan.h"

#include <gtest/gtest.h>

#include <set>

#include "tools/gallery/Gallery.h"

namespace gallery {
namespace {

// Only the page name and the size matter to the planner here; the sample has no creation callback.
Sample Make(const char* page, int width, int height) { return Sample{"s", width, height, nullptr, page}; }

// Every sample lands on exactly one page, inside the page width and height.
void ExpectAllPlacedWithin(const std::vector<Sample>& samples, const std::vector<PagePlan>& pages, int width,
                           int maxHeight) {
  // A multiset is used so that a sample placed twice shows up as a count of 2.
  std::multiset<size_t> seen;
  for (const auto& p : pages) {
    EXPECT_FALSE(p.samples.empty()) << p.name;
    for (const auto& s : p.samples) {
      seen.insert(s.sample);
      EXPECT_GE(s.area.top - kTitleHeight, 0);
      // A page holding a single sample is exempt from the width and height limits, since that
      // sample cannot be split, but it must still fit inside the page's own height.
      if (p.samples.size() > 1) {
        EXPECT_LE(s.area.right, width - kPageMargin) << p.name;
        EXPECT_LE(s.area.bottom + kPageMargin, maxHeight) << p.name;
      }
      EXPECT_LE(s.area.bottom + kPageMargin, p.height);
    }
  }
  EXPECT_EQ(seen.size(), samples.size());
  for (size_t i = 0; i < samples.size(); ++i) EXPECT_EQ(seen.count(i), 1u) << i;
}

TEST(PagePlan, GroupsByPageNameInOrderOfFirstAppearance) {
  // The sample with an empty page name ends up on the page named "More", and the second "A" joins
  // the first page.
  const std::vector<Sample> samples = {Make("A", 100, 50), Make("B", 100, 50), Make("", 100, 50), Make("A", 100, 50)};
  const auto pages = PlanPages(samples, 680, 700);
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0].name, "A");
  EXPECT_EQ(pages[1].name, "B");
  EXPECT_EQ(pages[2].name, "More");
  ASSERT_EQ(pages[0].samples.size(), 2u);
  // Sample index 3 is the second "A", so it is placed after index 0 on the same page.
  EXPECT_EQ(pages[0].samples[1].sample, 3u);
  // Side by side in one row, not placed where the other page's sample was.
  EXPECT_EQ(pages[0].samples[1].area.top, pages[0].samples[0].area.top);
  EXPECT_GT(pages[0].samples[1].area.left, pages[0].samples[0].area.right);
  ExpectAllPlacedWithin(samples, pages, 680, 700);
}

TEST(PagePlan, TallPagesContinueOnPagesOfTheirOwn) {
  struct Case {
    const char* what;
    std::vector<Sample> samples;
    std::vector<std::string> names;
  };
  // The last case checks that a sample 900 pixels tall gets a page to itself and that the small
  // sample after it starts yet another page.
  const Case cases[] = {
      {"rows overflow",
       {Make("W", 200, 200), Make("W", 200, 200), Make("W", 200, 200), Make("W", 200, 200), Make("W", 200, 200),
        Make("X", 100, 50)},
       {"W", "W 2", "X"}},
      {"wide samples wrap, then overflow", {Make("W", 300, 200), Make("W", 300, 200), Make("W", 300, 200)},
       {"W", "W 2"}},
      {"a sample taller than the limit", {Make("W", 100, 50), Make("W", 200, 900), Make("W", 100, 50)},
       {"W", "W 2", "W 3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case is planned with a width of 480 and a height limit of 500.
    const auto pages = PlanPages(c.samples, 480, 500);
    std::vector<std::string> names;
    for (const auto& p : pages) names.push_back(p.name);
    EXPECT_EQ(names, c.names);
    ExpectAllPlacedWithin(c.samples, pages, 480, 500);
  }
}

}  // namespace
}  // namespace gallery
