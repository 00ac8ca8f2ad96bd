// A bounding hierarchy over the triangles of one list. Its search returns
// exactly what the plain search in list order returns: the smallest t, and
// of equal ones the earliest triangle.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "raytracer/BoundingHierarchy.h"
#include "raytracer/SceneModel.h"

namespace kvrender {

struct RayHit;

class TriangleBvh {
 public:
  // Null when the list is too short to gain from a hierarchy.
  static std::unique_ptr<TriangleBvh> Build(const TriangleListShape& list);
  // The nearest hit at most `tmax` away, or 0.
  double nearestHit(RayHit& hit, const RenderRay& ray, const TriangleListShape& list,
                    double tmax = std::numeric_limits<double>::infinity()) const;
  // Whether some triangle is met at a t between RenderEpsilon and `tmax`.
  bool anyHitBelow(const RenderRay& ray, double tmax, const TriangleListShape& list) const;
  // Not finite when some triangle has no finite corners.
  Aabb bounds() const;

 private:
  BoundingHierarchy tree_;
  std::vector<int32_t> unbounded_;  // triangles whose corners are not finite
};

}  // namespace kvrender
