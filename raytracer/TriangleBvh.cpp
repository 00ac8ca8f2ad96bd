#include "raytracer/TriangleBvh.h"

#include <algorithm>
#include <numeric>

#include "raytracer/Intersect.h"

namespace kvrender {

namespace {
constexpr size_t kMinTriangles = 16;
constexpr int32_t kLeafSize = 4;
}  // namespace

std::unique_ptr<TriangleBvh> TriangleBvh::Build(const TriangleListShape& list) {
  const size_t n = list.triangles.size();
  if (n < kMinTriangles || n > static_cast<size_t>(INT32_MAX)) return nullptr;
  auto bvh = std::unique_ptr<TriangleBvh>(new TriangleBvh());
  std::vector<Aabb> boxes(n);
  std::vector<double> centres(n * 3);
  for (size_t i = 0; i < n; ++i) {
    Vector3D c[3];
    TriangleCorners(list.triangles[i], c);
    Aabb b;
    for (const Vector3D& v : c) b.add(v);
    if (!b.finite()) {
      bvh->unbounded_.push_back(static_cast<int32_t>(i));
      continue;
    }
    b.pad();
    boxes[i] = b;
    for (int a = 0; a < 3; ++a) centres[i * 3 + a] = b.centre(a);
    bvh->order_.push_back(static_cast<int32_t>(i));
  }
  if (!bvh->order_.empty()) {
    bvh->nodes_.reserve(2 * bvh->order_.size() / kLeafSize + 2);
    bvh->build(boxes, centres, 0, static_cast<int32_t>(bvh->order_.size()));
  }
  return bvh;
}

int32_t TriangleBvh::build(std::vector<Aabb>& boxes, std::vector<double>& centres, int32_t begin, int32_t end) {
  int32_t index = static_cast<int32_t>(nodes_.size());
  nodes_.emplace_back();
  Aabb box, centreBox;
  for (int32_t i = begin; i < end; ++i) {
    int32_t t = order_[static_cast<size_t>(i)];
    box.add(boxes[static_cast<size_t>(t)]);
    const double* c = &centres[static_cast<size_t>(t) * 3];
    centreBox.add(Vector3D{c[0], c[1], c[2]});
  }
  nodes_[static_cast<size_t>(index)].box = box;
  if (end - begin <= kLeafSize) {
    nodes_[static_cast<size_t>(index)].first = begin;
    nodes_[static_cast<size_t>(index)].count = end - begin;
    return index;
  }
  int axis = 0;
  double extent = -1;
  for (int a = 0; a < 3; ++a) {
    double e = centreBox.hi[a] - centreBox.lo[a];
    if (e > extent) {
      extent = e;
      axis = a;
    }
  }
  int32_t mid = begin + (end - begin) / 2;
  std::nth_element(order_.begin() + begin, order_.begin() + mid, order_.begin() + end, [&](int32_t l, int32_t r) {
    return centres[static_cast<size_t>(l) * 3 + axis] < centres[static_cast<size_t>(r) * 3 + axis];
  });
  build(boxes, centres, begin, mid);
  int32_t right = build(boxes, centres, mid, end);
  nodes_[static_cast<size_t>(index)].first = right;
  nodes_[static_cast<size_t>(index)].count = 0;
  return index;
}

Aabb TriangleBvh::bounds() const {
  if (!unbounded_.empty() || nodes_.empty()) return Aabb{};
  return nodes_[0].box;
}

double TriangleBvh::nearestHit(RayHit& hit, const RenderRay& ray, const TriangleListShape& list) const {
  double best = 0;
  int32_t bestIndex = -1;
  RayHit scratch, winner;
  auto consider = [&](int32_t i) {
    double t = IntersectSceneTriangle(scratch, ray, list.triangles[static_cast<size_t>(i)]);
    if (!(t > RenderEpsilon)) return;
    if (bestIndex < 0 || t < best || (t == best && i < bestIndex)) {
      best = t;
      bestIndex = i;
      winner = scratch;
    }
  };
  for (int32_t i : unbounded_) consider(i);
  if (!nodes_.empty()) {
    int32_t stack[128];
    int sp = 0;
    stack[sp++] = 0;
    const double inf = std::numeric_limits<double>::infinity();
    while (sp > 0) {
      const Node& node = nodes_[static_cast<size_t>(stack[--sp])];
      double entry;
      if (!SlabTest(node.box, ray, 0, bestIndex < 0 ? inf : best, entry)) continue;
      if (node.count > 0) {
        for (int32_t k = 0; k < node.count; ++k) consider(order_[static_cast<size_t>(node.first + k)]);
        continue;
      }
      int32_t left = static_cast<int32_t>(&node - nodes_.data()) + 1, right = node.first;
      double el, er;
      bool hl = SlabTest(nodes_[static_cast<size_t>(left)].box, ray, 0, inf, el);
      bool hr = SlabTest(nodes_[static_cast<size_t>(right)].box, ray, 0, inf, er);
      if (hl && hr) {
        // Nearer child last, so that it is searched first.
        if (el <= er) {
          stack[sp++] = right;
          stack[sp++] = left;
        } else {
          stack[sp++] = left;
          stack[sp++] = right;
        }
      } else if (hl) {
        stack[sp++] = left;
      } else if (hr) {
        stack[sp++] = right;
      }
    }
  }
  if (bestIndex < 0) return 0;
  hit.point = winner.point;
  hit.normal = winner.normal;
  hit.hasTexCoords = winner.hasTexCoords;
  hit.u = winner.u;
  hit.v = winner.v;
  return best;
}

}  // namespace kvrender
