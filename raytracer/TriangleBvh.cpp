/*
 * Builds a bounding hierarchy over one triangle list and answers nearest-hit and any-hit queries
 * with it. Build drops triangles whose normal is zero or NaN and files those whose corner box is
 * not finite in unbounded_. It copies the rest into packed_ in the order of the tree's leaves, so
 * each leaf run is one contiguous slice. Every search tests unbounded_ first, then the runs the
 * tree yields under a distance limit that shrinks as hits are found.
 */
#include "raytracer/TriangleBvh.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Check.h"
#include "raytracer/Intersect.h"

namespace kvrender {

namespace {
constexpr size_t kMinTriangles = 16;
constexpr int32_t kLeafSize = 4;
}  // namespace

TriangleBvh::Packed TriangleBvh::Pack(const TriangleListShape& list, int32_t i) {
  const SceneTriangle& t = list.triangles[static_cast<size_t>(i)];
  Packed p;
  std::copy(&t.p[0][0], &t.p[0][0] + 6, &p.p[0][0]);
  p.axis = t.axis;
  p.index = i;
  p.normal = t.normal;
  p.k = t.k;
  return p;
}

std::unique_ptr<TriangleBvh> TriangleBvh::Build(const TriangleListShape& list) {
  const size_t n = list.triangles.size();
  // Fewer than 16 triangles, or more than int32 indices can name, get no hierarchy.
  if (n < kMinTriangles || n > static_cast<size_t>(INT32_MAX)) return nullptr;
  auto bvh = std::make_unique<TriangleBvh>();
  std::vector<Aabb> boxes(n);
  std::vector<int32_t> items;
  items.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    // A triangle without a usable normal (two corners alike, as at the poles
    // of a tessellated sphere) is never hit: it needs no place at all.
    const Vector3D& nrm = list.triangles[i].normal;
    // The sum is NaN if any component is.
    if (!(nrm.x != 0 || nrm.y != 0 || nrm.z != 0) || std::isnan(nrm.x + nrm.y + nrm.z)) continue;
    Vector3D c[3];
    TriangleCorners(list.triangles[i], c);
    for (const Vector3D& v : c) boxes[i].add(v);
    // Triangles with corners that are not finite stay out of the tree and are tested on every
    // search instead.
    if (boxes[i].finite()) {
      boxes[i].pad();
      items.push_back(static_cast<int32_t>(i));
    } else {
      bvh->unbounded_.push_back(static_cast<int32_t>(i));
    }
  }
  bvh->tree_.build(boxes, std::move(items), kLeafSize);
  bvh->packed_.reserve(bvh->tree_.items().size());
  // packed_ follows tree_.items() one for one, so a run's first index in the tree is also its
  // index in packed_.
  for (int32_t i : bvh->tree_.items()) bvh->packed_.push_back(Pack(list, i));
#if defined(KV_CHECKS)
  // The packed triangles follow the leaves' order one for one.
  KV_CHECK_EQ(bvh->packed_.size(), bvh->tree_.items().size());
  for (size_t k = 0; k < bvh->packed_.size(); ++k) KV_CHECK_EQ(bvh->packed_[k].index, bvh->tree_.items()[k]);
  KV_CHECK_LE(bvh->packed_.size() + bvh->unbounded_.size(), n);
#endif
  return bvh;
}

Aabb TriangleBvh::bounds() const {
  // An unbounded triangle or an empty tree gives a default-constructed box.
  if (!unbounded_.empty() || tree_.empty()) return Aabb{};
  return tree_.bounds();
}

template <class Limit, class Test>
void TriangleBvh::search(const RenderRay& ray, const TriangleListShape& list, Limit limit, Test test) const {
  for (int32_t i : unbounded_) test(Pack(list, i));
  tree_.traverseRuns(ray, limit, [&](int32_t first, int32_t count) {
    const Packed* p = &packed_[static_cast<size_t>(first)];
    for (int32_t k = 0; k < count; ++k) test(p[k]);
  });
}

// The search compares distances only; the hit itself is worked out once,
// for the winner, from its distance as the plain test works it out.
double TriangleBvh::nearestHit(RayHit& hit, const RenderRay& ray, const TriangleListShape& list,
                               double tmax) const {
  double best = 0;
  int32_t bestIndex = -1;
  Vector3D point;
  // The tree is searched up to tmax until a hit is found, and after that only up to the best t.
  auto limit = [&] { return bestIndex < 0 ? tmax : best; };
  search(ray, list, limit, [&](const Packed& p) {
    double t = TriangleHitT(p, ray, point, limit());
    if (!(t > RenderEpsilon) || t > tmax) return;
    // Ties keep the lower list index, so the result does not depend on the order in which leaves
    // are visited.
    if (bestIndex < 0 || t < best || (t == best && p.index < bestIndex)) {
      best = t;
      bestIndex = p.index;
    }
  });
  if (bestIndex < 0) return 0;
  // point is recomputed from best because each tested triangle overwrote it.
  PointAt(point, ray, best);
  SetTriangleHit(hit, list.triangles[static_cast<size_t>(bestIndex)], point);
  return best;
}

bool TriangleBvh::anyHitBelow(const RenderRay& ray, double tmax, const TriangleListShape& list) const {
  bool found = false;
  Vector3D point;
  // Once a hit is found the limit becomes -1, below any t a hit can have.
  search(
      ray, list, [&] { return found ? -1.0 : tmax; },
      [&](const Packed& p) {
        // Skips the rest of a run that was already handed over.
        if (found) return;
        double t = TriangleHitT(p, ray, point, tmax);
        found = t > RenderEpsilon && t < tmax;
      });
  return found;
}

}  // namespace kvrender
