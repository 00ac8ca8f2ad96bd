#include "raytracer/BoundingHierarchy.h"

#include <algorithm>

namespace kvrender {

void BoundingHierarchy::build(const std::vector<Aabb>& boxes, std::vector<int32_t> items, int32_t leafSize) {
  nodes_.clear();
  items_ = std::move(items);
  if (items_.empty()) return;
  nodes_.reserve(2 * items_.size() / static_cast<size_t>(leafSize) + 2);
  buildRange(boxes, 0, static_cast<int32_t>(items_.size()), leafSize);
}

int32_t BoundingHierarchy::buildRange(const std::vector<Aabb>& boxes, int32_t begin, int32_t end,
                                      int32_t leafSize) {
  int32_t index = static_cast<int32_t>(nodes_.size());
  nodes_.emplace_back();
  Aabb box, centres;
  for (int32_t i = begin; i < end; ++i) {
    const Aabb& b = boxes[static_cast<size_t>(items_[static_cast<size_t>(i)])];
    box.add(b);
    centres.add(Vector3D{b.centre(0), b.centre(1), b.centre(2)});
  }
  nodes_[static_cast<size_t>(index)].box = box;
  if (end - begin <= leafSize) {
    nodes_[static_cast<size_t>(index)].first = begin;
    nodes_[static_cast<size_t>(index)].count = end - begin;
    return index;
  }
  int axis = 0;
  double extent = -1;
  for (int a = 0; a < 3; ++a) {
    double e = centres.hi[a] - centres.lo[a];
    if (e > extent) {
      extent = e;
      axis = a;
    }
  }
  int32_t mid = begin + (end - begin) / 2;
  std::nth_element(items_.begin() + begin, items_.begin() + mid, items_.begin() + end, [&](int32_t l, int32_t r) {
    return boxes[static_cast<size_t>(l)].centre(axis) < boxes[static_cast<size_t>(r)].centre(axis);
  });
  buildRange(boxes, begin, mid, leafSize);
  int32_t right = buildRange(boxes, mid, end, leafSize);
  nodes_[static_cast<size_t>(index)].first = right;
  return index;
}

}  // namespace kvrender
