// A binary hierarchy of padded boxes over numbered items, split where the
// surface-area cost is least. It only proposes candidates: callers test them
// and keep their own tie rules, so answers never depend on its shape.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "platform/base/Check.h"
#include "raytracer/Aabb.h"

namespace kvrender {

class BoundingHierarchy {
 public:
  // `boxes` is indexed by item; only `items` are placed in the hierarchy,
  // at most `leafSize` in a leaf.
  void build(const std::vector<Aabb>& boxes, std::vector<int32_t> items, int32_t leafSize);
  bool empty() const { return nodes_.empty(); }
  const Aabb& bounds() const { return bounds_; }
  // The items in the order of the leaves; leaves hold runs of it.
  const std::vector<int32_t>& items() const { return items_; }

  // Calls leaf(item) for the items in every box that the ray enters before
  // limit() (re-read at each box, so that a shrinking nearest hit prunes),
  // nearer boxes first. With a `run` callback instead, each leaf's items are
  // handed on at once as run(first position in items(), count).
  template <class Limit, class Leaf>
  void traverse(const RenderRay& ray, Limit limit, Leaf leaf) const {
    traverseRuns(ray, limit, [&](int32_t first, int32_t count) {
      for (int32_t k = 0; k < count; ++k) leaf(items_[static_cast<size_t>(first + k)]);
    });
  }

  template <class Limit, class Run>
  void traverseRuns(const RenderRay& ray, Limit limit, Run run) const {
    if (nodes_.empty()) return;
    const NodeRay r(ray);
    struct Waiting {
      const Node* node;
      double entry;
    };
    Waiting stack[kStackSize];
    int sp = 0;
    double entry;
    const Node* root = &nodes_.front().child[0];
    if (!r.enter(*root, limit(), entry)) return;
    stack[sp++] = {root, entry};
    while (sp > 0) {
      const Waiting w = stack[--sp];
      // The limit may have shrunk since the box was tested.
      if (w.entry > limit()) continue;
      const Node& node = *w.node;
      if (node.count > 0) {
        run(node.first, node.count);
        continue;
      }
      KV_CHECK_LE(sp + 2, kStackSize);
      const Node* kids = nodes_[static_cast<size_t>(node.first)].child;
      double el = 0, er = 0, tmax = limit();
      bool hl = r.enter(kids[0], tmax, el);
      bool hr = r.enter(kids[1], tmax, er);
      if (hl && hr) {
        // The nearer child goes on top, so that it is searched first.
        if (el <= er) {
          stack[sp++] = {&kids[1], er};
          stack[sp++] = {&kids[0], el};
        } else {
          stack[sp++] = {&kids[0], el};
          stack[sp++] = {&kids[1], er};
        }
      } else if (hl) {
        stack[sp++] = {&kids[0], el};
      } else if (hr) {
        stack[sp++] = {&kids[1], er};
      }
    }
  }

 private:
  // Cost splits stop at kCostDepth; below it, median splits keep the depth
  // within kCostDepth + 32 levels, well inside the traversal stack.
  static constexpr int kStackSize = 128;
  static constexpr int kCostDepth = 48;

  // Boxes in single precision, rounded outwards: 32 bytes a node.
  struct Node {
    float box[6];       // low x, y, z, then high x, y, z
    int32_t first = 0;  // leaf: first position in items_; inner: its children's pair
    int32_t count = 0;  // leaf: number of items; inner: 0
  };
  // Two children side by side in one cache line, tested together; the root
  // is alone in the first pair.
  struct alignas(64) NodePair {
    Node child[2];
  };

  // The slab test of SlabTest on a node's box, with each axis's near and far
  // planes chosen once per ray. A ray with a zero direction component takes
  // SlabTest itself, which treats that axis apart.
  struct NodeRay {
    explicit NodeRay(const RenderRay& ray) : slab(ray) {
      for (int i = 0; i < 3; ++i) {
        plain = plain && slab.d[i] != 0;
        near[i] = slab.inv[i] < 0 ? i + 3 : i;
        far[i] = slab.inv[i] < 0 ? i : i + 3;
      }
    }
    // An interval that became empty stays empty, and a coordinate that is
    // not a number narrows nothing (max and min keep the other operand), so
    // all three axes may be met before the one comparison.
    [[gnu::always_inline]] bool enter(const Node& n, double tmax, double& entry) const {
      if (!plain) [[unlikely]] {
        Aabb b;
        for (int i = 0; i < 3; ++i) {
          b.lo[i] = n.box[i];
          b.hi[i] = n.box[i + 3];
        }
        return SlabTest(b, slab, 0, tmax, entry);
      }
      double tmin = 0;
      for (int i = 0; i < 3; ++i) {
        double ta = (static_cast<double>(n.box[near[i]]) - slab.o[i]) * slab.inv[i];
        double tb = (static_cast<double>(n.box[far[i]]) - slab.o[i]) * slab.inv[i];
        tmin = std::max(tmin, ta);
        tmax = std::min(tmax, tb);
      }
      entry = tmin;
      return tmin <= tmax;
    }
    SlabRay slab;
    bool plain = true;
    int near[3], far[3];
  };

  static_assert(sizeof(Node) == 32 && sizeof(NodePair) == 64, "a pair of nodes fills one cache line");

  struct Build;
  void buildRange(Build& b, int32_t begin, int32_t end, int depth, int32_t pair, int side);
  // How many items of a range go to its left child: by cost (-1: no split
  // pays; nullopt: the range stays one leaf), or half by the median.
  static std::optional<int32_t> costSplit(Build& b, int32_t begin, int32_t end, const Aabb& box, const Aabb& centres);
  static int32_t medianSplit(Build& b, int32_t begin, int32_t end, const Aabb& centres);
  static void setBox(Node& node, const Aabb& box);
  // With KV_CHECKS: the packing the traversal relies on, node by node.
  void checkShape(const std::vector<Aabb>& boxes, int32_t leafSize) const;
  void checkNode(const Node& node, const std::vector<Aabb>& boxes, int32_t leafSize, int depth,
                 int32_t& nextLeaf) const;

  std::vector<NodePair> nodes_;
  std::vector<int32_t> items_;
  Aabb bounds_;
};

}  // namespace kvrender
