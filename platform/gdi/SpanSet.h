// Per-row sets of pixel runs, merged as they are added, so that shapes built
// from overlapping pieces paint every pixel once (which matters under XOR).
#pragma once

#include <map>
#include <utility>
#include <vector>

namespace gdi {

class Painter;
struct Ink;

class SpanSet {
 public:
  // Adds the pixels [x0, x1) of row y.
  void Add(int y, int x0, int x1);
  void Paint(Painter& painter, const Ink& ink) const;
  bool Empty() const { return rows_.empty(); }

 private:
  std::map<int, std::vector<std::pair<int, int>>> rows_;
};

}  // namespace gdi
