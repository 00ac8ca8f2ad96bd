#include "raytracer/TriangleBvh.h"

#include <cmath>

#include "raytracer/Intersect.h"

namespace kvrender {

namespace {
constexpr size_t kMinTriangles = 16;
constexpr int32_t kLeafSize = 4;
}  // namespace

std::unique_ptr<TriangleBvh> TriangleBvh::Build(const TriangleListShape& list) {
  const size_t n = list.triangles.size();
  if (n < kMinTriangles || n > static_cast<size_t>(INT32_MAX)) return nullptr;
  auto bvh = std::make_unique<TriangleBvh>();
  std::vector<Aabb> boxes(n);
  std::vector<int32_t> items;
  items.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    // A triangle without a usable normal (two corners alike, as at the poles
    // of a tessellated sphere) is never hit: it needs no place at all.
    const Vector3D& nrm = list.triangles[i].normal;
    if (!(nrm.x != 0 || nrm.y != 0 || nrm.z != 0) || std::isnan(nrm.x + nrm.y + nrm.z)) continue;
    Vector3D c[3];
    TriangleCorners(list.triangles[i], c);
    for (const Vector3D& v : c) boxes[i].add(v);
    if (boxes[i].finite()) {
      boxes[i].pad();
      items.push_back(static_cast<int32_t>(i));
    } else {
      bvh->unbounded_.push_back(static_cast<int32_t>(i));
    }
  }
  bvh->tree_.build(boxes, std::move(items), kLeafSize);
  return bvh;
}

Aabb TriangleBvh::bounds() const {
  if (!unbounded_.empty() || tree_.empty()) return Aabb{};
  return tree_.bounds();
}

double TriangleBvh::nearestHit(RayHit& hit, const RenderRay& ray, const TriangleListShape& list,
                               double tmax) const {
  double best = 0;
  int32_t bestIndex = -1;
  RayHit scratch, winner;
  auto consider = [&](int32_t i) {
    double t = IntersectSceneTriangle(scratch, ray, list.triangles[static_cast<size_t>(i)]);
    if (!(t > RenderEpsilon) || t > tmax) return;
    if (bestIndex < 0 || t < best || (t == best && i < bestIndex)) {
      best = t;
      bestIndex = i;
      winner = scratch;
    }
  };
  for (int32_t i : unbounded_) consider(i);
  tree_.traverse(
      ray, [&] { return bestIndex < 0 ? tmax : best; }, consider);
  if (bestIndex < 0) return 0;
  CopyTriangleHit(hit, winner);
  return best;
}

bool TriangleBvh::anyHitBelow(const RenderRay& ray, double tmax, const TriangleListShape& list) const {
  bool found = false;
  RayHit scratch;
  auto test = [&](int32_t i) {
    if (found) return;
    double t = IntersectSceneTriangle(scratch, ray, list.triangles[static_cast<size_t>(i)]);
    found = t > RenderEpsilon && t < tmax;
  };
  for (int32_t i : unbounded_) test(i);
  tree_.traverse(ray, [&] { return found ? -1.0 : tmax; }, test);
  return found;
}

}  // namespace kvrender
