#include "raytracer/BoundingHierarchy.h"

#include <algorithm>
#include <array>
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

struct BoundingHierarchy::Build {
  const std::vector<Aabb>& boxes;
  int32_t leafSize;
  std::vector<std::array<double, 3>> centres;  // indexed by item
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
  Build b{boxes, std::max<int32_t>(1, leafSize), std::vector<std::array<double, 3>>(boxes.size())};
  for (int32_t i : items_) {
    const Aabb& box = boxes[static_cast<size_t>(i)];
    b.centres[static_cast<size_t>(i)] = {box.centre(0), box.centre(1), box.centre(2)};
    bounds_.add(box);
  }
  nodes_.reserve(2 * items_.size() + 1);
  buildRange(b, 0, static_cast<int32_t>(items_.size()), 0);
}

int32_t BoundingHierarchy::buildRange(Build& b, int32_t begin, int32_t end, int depth) {
  int32_t index = static_cast<int32_t>(nodes_.size());
  nodes_.emplace_back();
  Aabb box, centres;
  for (int32_t i = begin; i < end; ++i) {
    int32_t item = items_[static_cast<size_t>(i)];
    box.add(b.boxes[static_cast<size_t>(item)]);
    const auto& c = b.centres[static_cast<size_t>(item)];
    centres.add(Vector3D{c[0], c[1], c[2]});
  }
  setBox(nodes_[static_cast<size_t>(index)], box);
  const int32_t n = end - begin;
  auto leaf = [&] {
    nodes_[static_cast<size_t>(index)].first = begin;
    nodes_[static_cast<size_t>(index)].count = n;
    return index;
  };
  if (n == 1) return leaf();

  int32_t mid = -1;
  if (depth < kCostDepth) {
    // Binned surface-area split: a box test costs as much as an item test.
    auto binOf = [&](int32_t item, int axis, double lo, double scale) {
      return std::min(kBins - 1, static_cast<int>((b.centres[static_cast<size_t>(item)][axis] - lo) * scale));
    };
    int bestAxis = -1, bestBin = 0;
    double bestCost = Area(box) * (n <= b.leafSize ? n - 1 : std::numeric_limits<double>::infinity());
    for (int axis = 0; axis < 3; ++axis) {
      double lo = centres.lo[axis], extent = centres.hi[axis] - lo;
      if (!(extent > 0)) continue;
      double scale = kBins / extent;
      Aabb binBox[kBins];
      int32_t binCount[kBins] = {};
      for (int32_t i = begin; i < end; ++i) {
        int32_t item = items_[static_cast<size_t>(i)];
        int k = binOf(item, axis, lo, scale);
        ++binCount[k];
        binBox[k].add(b.boxes[static_cast<size_t>(item)]);
      }
      double rightArea[kBins];
      int32_t rightCount[kBins];
      Aabb acc;
      int32_t count = 0;
      for (int k = kBins - 1; k > 0; --k) {
        if (binCount[k]) acc.add(binBox[k]);
        count += binCount[k];
        rightArea[k] = count ? Area(acc) : 0;
        rightCount[k] = count;
      }
      acc = Aabb{};
      count = 0;
      for (int k = 1; k < kBins; ++k) {
        if (binCount[k - 1]) acc.add(binBox[k - 1]);
        count += binCount[k - 1];
        if (count == 0 || rightCount[k] == 0) continue;
        double cost = Area(acc) * count + rightArea[k] * rightCount[k];
        if (cost < bestCost) {
          bestCost = cost;
          bestAxis = axis;
          bestBin = k;
        }
      }
    }
    if (bestAxis < 0 && n <= b.leafSize) return leaf();
    if (bestAxis >= 0) {
      double lo = centres.lo[bestAxis], scale = kBins / (centres.hi[bestAxis] - lo);
      auto split = std::partition(items_.begin() + begin, items_.begin() + end,
                                  [&](int32_t item) { return binOf(item, bestAxis, lo, scale) < bestBin; });
      mid = static_cast<int32_t>(split - items_.begin());
    }
  } else if (n <= b.leafSize) {
    return leaf();
  }
  if (mid <= begin || mid >= end) {
    // The median of the longest axis of the centres.
    int axis = 0;
    double extent = -1;
    for (int a = 0; a < 3; ++a) {
      double e = centres.hi[a] - centres.lo[a];
      if (e > extent) {
        extent = e;
        axis = a;
      }
    }
    mid = begin + n / 2;
    std::nth_element(items_.begin() + begin, items_.begin() + mid, items_.begin() + end, [&](int32_t l, int32_t r) {
      return b.centres[static_cast<size_t>(l)][axis] < b.centres[static_cast<size_t>(r)][axis];
    });
  }
  buildRange(b, begin, mid, depth + 1);
  int32_t right = buildRange(b, mid, end, depth + 1);
  nodes_[static_cast<size_t>(index)].first = right;
  return index;
}

}  // namespace kvrender
