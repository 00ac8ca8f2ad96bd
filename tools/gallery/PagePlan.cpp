/*
 * Groups the samples by page name in the order the names first appear, with samples that have no
 * page name going under "More". LayOut then fills each group's pages row by row. When the height
 * limit is reached, it breaks to a continuation page named "name 2", "name 3" and so on.
 */
#include "tools/gallery/PagePlan.h"

#include <algorithm>

#include "tools/gallery/Gallery.h"

namespace gallery {

namespace {

constexpr const char* kUnnamed = "More";

// Fills pages named `name` with the given samples, row by row.
void LayOut(const std::vector<Sample>& samples, const std::vector<size_t>& members, const std::string& name,
            int width, int maxHeight, std::vector<PagePlan>* pages) {
  int part = 1;
  // Every group gets its first page before any of its samples is placed.
  pages->push_back(PagePlan{name, {}, 0});
  int x = kPageMargin, y = kPageMargin + kTitleHeight, rowHeight = 0;
  for (const size_t i : members) {
    const Sample& s = samples[i];
    if (x > kPageMargin && x + s.width > width - kPageMargin) {
      x = kPageMargin;
      y += rowHeight + kPageMargin + kTitleHeight;
      rowHeight = 0;
    }
    // A sample that would reach past the limit starts the next page (one
    // taller than the limit alone still gets a page of its own).
    const bool full = y + s.height + kPageMargin > maxHeight || pages->back().height > maxHeight;
    // For example, with width 680 and limit 660, a 640x480 sample sits at y 28. A 554x260 sample
    // after it wraps to y 536 and would end at 808, so it moves to the top of a new page. The
    // empty test keeps a page from being left without samples.
    if (full && !pages->back().samples.empty()) {
      pages->push_back(PagePlan{name + " " + std::to_string(++part), {}, 0});
      x = kPageMargin;
      y = kPageMargin + kTitleHeight;
      rowHeight = 0;
    }
    PagePlan& page = pages->back();
    page.samples.push_back(PlacedSample{i, s.title, RECT{x, y, x + s.width, y + s.height}});
    page.height = std::max(page.height, y + s.height + kPageMargin);
    x += s.width + kPageMargin;
    rowHeight = std::max(rowHeight, s.height);
  }
}

}  // namespace

std::vector<PagePlan> PlanPages(const std::vector<Sample>& samples, int width, int maxHeight) {
  std::vector<std::string> names;
  std::vector<std::vector<size_t>> members;
  for (size_t i = 0; i < samples.size(); ++i) {
    const std::string name = samples[i].page.empty() ? kUnnamed : samples[i].page;
    const auto it = std::find(names.begin(), names.end(), name);
    if (it == names.end()) {
      names.push_back(name);
      members.push_back({i});
    } else {
      // Later samples with a name already seen join that name's group, keeping their registration
      // order.
      members[static_cast<size_t>(it - names.begin())].push_back(i);
    }
  }
  std::vector<PagePlan> pages;
  for (size_t n = 0; n < names.size(); ++n) LayOut(samples, members[n], names[n], width, maxHeight, &pages);
  return pages;
}

}  // namespace gallery
