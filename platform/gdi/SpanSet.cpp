/*
 * Add keeps each row's runs sorted and neither overlapping nor touching by absorbing every run
 * that meets the new one; Paint then emits each run once, rows ascending and runs left to right.
 */
#include "platform/gdi/SpanSet.h"

#include <algorithm>

#include "platform/gdi/Painter.h"

namespace gdi {

void SpanSet::Add(int y, int x0, int x1) {
  if (x0 >= x1) return;
  auto& runs = rows_[y];
  // Merge with every run that overlaps or touches [x0, x1).
  std::vector<std::pair<int, int>> out;
  out.reserve(runs.size() + 1);
  for (const auto& r : runs) {
    if (r.second < x0 || r.first > x1) {
      out.push_back(r);
    } else {
      x0 = std::min(x0, r.first);
      x1 = std::max(x1, r.second);
    }
  }
  out.emplace_back(x0, x1);
  std::sort(out.begin(), out.end());
  runs.swap(out);
}

void SpanSet::Paint(Painter& painter, const Ink& ink) const {
  for (const auto& [y, runs] : rows_) {
    for (const auto& r : runs) painter.Run(y, r.first, r.second, ink);
  }
}

}  // namespace gdi
