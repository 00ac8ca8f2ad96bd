#include "raytracer/BoundingHierarchy.h"

#include <algorithm>
#include <cfloat>

namespace kvrender {

namespace {

constexpr int kBins = 16;

double Area(const Aabb& b) {
  double dx = b.hi[0] - b.lo[0], dy = b.hi[1] - b.lo[1], dz = b.hi[2] - b.lo[2];
  return dx * dy + dy * dz + dz * dx;
}

// The nearest float at or below v (at or above, when `up`): the box in single
// precision holds the box in double.
float Outward(double v, bool up) {
  if (v > FLT_MAX) return up ? std::numeric_limits<float>::infinity() : FLT_MAX;
  if (v < -FLT_MAX) return up ? -FLT_MAX : -std::numeric_limits<float>::infinity();
  float f = static_cast<float>(v);
  if (up && static_cast<double>(f) < v) f = std::nextafter(f, std::numeric_limits<float>::infinity());
  if (!up && static_cast<double>(f) > v) f = std::nextafter(f, -std::numeric_limits<float>::infinity());
  return f;
}

}  // namespace

// The items being placed, in the order of items_, each with its box and
// centre beside it: a range is read front to back, not gathered by item.
struct BoundingHierarchy::Build {
  struct Ref {
    Aabb box;
    double centre[3];
    int32_t item;
  };
  int32_t leafSize;
  std::vector<Ref> refs;
};

void BoundingHierarchy::setBox(Node& node, const Aabb& box) {
  for (int i = 0; i < 3; ++i) {
    node.box[i] = Outward(box.lo[i], false);
    node.box[i + 3] = Outward(box.hi[i], true);
  }
}

void BoundingHierarchy::build(const std::vector<Aabb>& boxes, std::vector<int32_t> items, int32_t leafSize) {
  nodes_.clear();
  items_ = std::move(items);
  bounds_ = Aabb{};
  if (items_.empty()) return;
  Build b{std::max<int32_t>(1, leafSize), {}};
  b.refs.reserve(items_.size());
  for (int32_t i : items_) {
    const Aabb& box = boxes[static_cast<size_t>(i)];
    b.refs.push_back({box, {box.centre(0), box.centre(1), box.centre(2)}, i});
    bounds_.add(box);
  }
  nodes_.reserve(items_.size() + 1);
  nodes_.emplace_back();
  buildRange(b, 0, static_cast<int32_t>(items_.size()), 0, 0, 0);
  for (size_t i = 0; i < items_.size(); ++i) items_[i] = b.refs[i].item;
#if defined(KV_CHECKS)
  checkShape(boxes, b.leafSize);
#endif
}

#if defined(KV_CHECKS)
// The root pair holds the root alone; an inner node's children are a later
// pair; leaves hold 1 to leafSize items and, read nearer child first, cover
// items_ in order without gap or overlap; every box holds its children's
// and its items' boxes; no path is deeper than the traversal's stack.
void BoundingHierarchy::checkShape(const std::vector<Aabb>& boxes, int32_t leafSize) const {
  KV_CHECK_LE(nodes_.size(), items_.size());
  int32_t nextLeaf = 0;
  checkNode(nodes_.front().child[0], boxes, leafSize, 0, nextLeaf);
  KV_CHECK_EQ(static_cast<size_t>(nextLeaf), items_.size());
}

void BoundingHierarchy::checkNode(const Node& node, const std::vector<Aabb>& boxes, int32_t leafSize, int depth,
                                  int32_t& nextLeaf) const {
  KV_CHECK_LT(depth, kStackSize - 1);
  if (node.count > 0) {
    KV_CHECK_LE(node.count, leafSize);
    KV_CHECK_EQ(node.first, nextLeaf);
    nextLeaf += node.count;
    for (int32_t k = node.first; k < nextLeaf; ++k) {
      const Aabb& box = boxes[static_cast<size_t>(items_[static_cast<size_t>(k)])];
      for (int i = 0; i < 3; ++i) {
        KV_CHECK_LE(static_cast<double>(node.box[i]), box.lo[i]);
        KV_CHECK_GE(static_cast<double>(node.box[i + 3]), box.hi[i]);
      }
    }
    return;
  }
  KV_CHECK_EQ(node.count, 0);
  const ptrdiff_t pair = (&node - &nodes_.front().child[0]) / 2;
  KV_CHECK_LT(pair, static_cast<ptrdiff_t>(node.first));
  KV_CHECK_LT(static_cast<size_t>(node.first), nodes_.size());
  for (const Node& kid : nodes_[static_cast<size_t>(node.first)].child) {
    for (int i = 0; i < 3; ++i) {
      KV_CHECK_LE(node.box[i], kid.box[i]);
      KV_CHECK_GE(node.box[i + 3], kid.box[i + 3]);
    }
    checkNode(kid, boxes, leafSize, depth + 1, nextLeaf);
  }
}
#endif

void BoundingHierarchy::buildRange(Build& b, int32_t begin, int32_t end, int depth, int32_t pair, int side) {
  using Ref = Build::Ref;
  auto node = [&]() -> Node& { return nodes_[static_cast<size_t>(pair)].child[side]; };
  Ref* const first = b.refs.data() + begin;
  Ref* const last = b.refs.data() + end;
  Aabb box, centres;
  for (const Ref* r = first; r != last; ++r) {
    box.add(r->box);
    centres.add(Vector3D{r->centre[0], r->centre[1], r->centre[2]});
  }
  setBox(node(), box);
  const int32_t n = end - begin;
  auto leaf = [&] {
    node().first = begin;
    node().count = n;
  };
  if (n == 1) return leaf();

  int32_t mid = -1;
  if (depth < kCostDepth) {
    const auto split = costSplit(b, begin, end, box, centres);
    if (!split) return leaf();
    mid = begin + *split;
  } else if (n <= b.leafSize) {
    return leaf();
  }
  if (mid <= begin || mid >= end) mid = begin + medianSplit(b, begin, end, centres);
  const auto children = static_cast<int32_t>(nodes_.size());
  nodes_.emplace_back();
  node().first = children;
  buildRange(b, begin, mid, depth + 1, children, 0);
  buildRange(b, mid, end, depth + 1, children, 1);
}

// Binned surface-area split of the range: a box test costs as much as an
// item test. The items before the split's position go left; -1 when no
// split pays; nullopt when the range should stay one leaf.
std::optional<int32_t> BoundingHierarchy::costSplit(Build& b, int32_t begin, int32_t end, const Aabb& box,
                                                    const Aabb& centres) {
  using Ref = Build::Ref;
  Ref* const first = b.refs.data() + begin;
  Ref* const last = b.refs.data() + end;
  const int32_t n = end - begin;
  auto binOf = [](const Ref& r, int axis, double lo, double scale) {
    return std::min(kBins - 1, static_cast<int>((r.centre[axis] - lo) * scale));
  };
  double lo[3], scale[3];
  bool open[3];
  for (int axis = 0; axis < 3; ++axis) {
    lo[axis] = centres.lo[axis];
    double extent = centres.hi[axis] - lo[axis];
    open[axis] = extent > 0;
    scale[axis] = open[axis] ? kBins / extent : 0;
  }
  // One pass fills the bins of all three axes.
  Aabb binBox[3][kBins];
  int32_t binCount[3][kBins] = {};
  for (const Ref* r = first; r != last; ++r)
    for (int axis = 0; axis < 3; ++axis) {
      if (!open[axis]) continue;
      int k = binOf(*r, axis, lo[axis], scale[axis]);
      ++binCount[axis][k];
      binBox[axis][k].add(r->box);
    }
  int bestAxis = -1, bestBin = 0;
  double bestCost = Area(box) * (n <= b.leafSize ? n - 1 : std::numeric_limits<double>::infinity());
  for (int axis = 0; axis < 3; ++axis) {
    if (!open[axis]) continue;
    double rightArea[kBins];
    int32_t rightCount[kBins];
    Aabb acc;
    int32_t count = 0;
    for (int k = kBins - 1; k > 0; --k) {
      if (binCount[axis][k]) acc.add(binBox[axis][k]);
      count += binCount[axis][k];
      rightArea[k] = count ? Area(acc) : 0;
      rightCount[k] = count;
    }
    acc = Aabb{};
    count = 0;
    for (int k = 1; k < kBins; ++k) {
      if (binCount[axis][k - 1]) acc.add(binBox[axis][k - 1]);
      count += binCount[axis][k - 1];
      if (count == 0 || rightCount[k] == 0) continue;
      double cost = Area(acc) * count + rightArea[k] * rightCount[k];
      if (cost < bestCost) {
        bestCost = cost;
        bestAxis = axis;
        bestBin = k;
      }
    }
  }
  if (bestAxis < 0 && n <= b.leafSize) return std::nullopt;
  if (bestAxis < 0) return -1;
  Ref* split = std::partition(
      first, last, [&](const Ref& r) { return binOf(r, bestAxis, lo[bestAxis], scale[bestAxis]) < bestBin; });
  return static_cast<int32_t>(split - first);
}

// Splits the range at the median of the longest axis of its centres; the
// count that goes left.
int32_t BoundingHierarchy::medianSplit(Build& b, int32_t begin, int32_t end, const Aabb& centres) {
  int axis = 0;
  double extent = -1;
  for (int a = 0; a < 3; ++a) {
    double e = centres.hi[a] - centres.lo[a];
    if (e > extent) {
      extent = e;
      axis = a;
    }
  }
  const int32_t half = (end - begin) / 2;
  Build::Ref* const first = b.refs.data() + begin;
  std::nth_element(first, first + half, b.refs.data() + end,
                   [axis](const Build::Ref& l, const Build::Ref& r) { return l.centre[axis] < r.centre[axis]; });
  return half;
}

}  // namespace kvrender
