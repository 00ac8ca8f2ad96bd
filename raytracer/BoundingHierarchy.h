// A binary hierarchy of padded boxes over numbered items, split at the
// median of the longest axis. It only proposes candidates: callers test
// them and keep their own tie rules, so answers never depend on its shape.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "raytracer/Aabb.h"

namespace kvrender {

class BoundingHierarchy {
 public:
  // `boxes` is indexed by item; only `items` are placed in the hierarchy.
  void build(const std::vector<Aabb>& boxes, std::vector<int32_t> items, int32_t leafSize);
  bool empty() const { return nodes_.empty(); }
  const Aabb& bounds() const { return nodes_.front().box; }

  // Calls leaf(item) for the items in every box that the ray enters before
  // limit() (re-read at each box, so that a shrinking nearest hit prunes),
  // nearer boxes first.
  template <class Limit, class Leaf>
  void traverse(const RenderRay& ray, Limit limit, Leaf leaf) const {
    if (nodes_.empty()) return;
    const SlabRay r(ray);
    struct Waiting {
      int32_t index;
      double entry;
    };
    Waiting stack[kStackSize];
    int sp = 0;
    double entry;
    if (!SlabTest(nodes_.front().box, r, 0, limit(), entry)) return;
    stack[sp++] = {0, entry};
    while (sp > 0) {
      const Waiting w = stack[--sp];
      // The limit may have shrunk since the box was tested.
      if (w.entry > limit()) continue;
      const Node& node = nodes_[static_cast<size_t>(w.index)];
      if (node.count > 0) {
        for (int32_t k = 0; k < node.count; ++k) leaf(items_[static_cast<size_t>(node.first + k)]);
        continue;
      }
      int32_t left = w.index + 1, right = node.first;
      double el = 0, er = 0, tmax = limit();
      bool hl = SlabTest(nodes_[static_cast<size_t>(left)].box, r, 0, tmax, el);
      bool hr = SlabTest(nodes_[static_cast<size_t>(right)].box, r, 0, tmax, er);
      if (hl && hr) {
        // The nearer child goes on top, so that it is searched first.
        if (el <= er) {
          stack[sp++] = {right, er};
          stack[sp++] = {left, el};
        } else {
          stack[sp++] = {left, el};
          stack[sp++] = {right, er};
        }
      } else if (hl) {
        stack[sp++] = {left, el};
      } else if (hr) {
        stack[sp++] = {right, er};
      }
    }
  }

 private:
  // Median splits keep the depth near log2 of the item count.
  static constexpr int kStackSize = 128;
  struct Node {
    Aabb box;
    int32_t first = 0;  // leaf: first position in items_; inner: right child
    int32_t count = 0;  // leaf: number of items; inner: 0
  };
  int32_t buildRange(const std::vector<Aabb>& boxes, int32_t begin, int32_t end, int32_t leafSize);

  std::vector<Node> nodes_;
  std::vector<int32_t> items_;
};

}  // namespace kvrender
