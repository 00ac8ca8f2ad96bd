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
  // What the search tests of a triangle, in the order of the leaves.
  struct Packed {
    double p[3][2];
    int16_t axis;
    int32_t index;  // in the list
    Vector3D normal;
    double k;
  };
  static Packed Pack(const TriangleListShape& list, int32_t i);
  // Calls test(packed) for the triangles the ray may meet before limit().
  template <class Limit, class Test>
  void search(const RenderRay& ray, const TriangleListShape& list, Limit limit, Test test) const;

  BoundingHierarchy tree_;
  std::vector<Packed> packed_;
  std::vector<int32_t> unbounded_;  // triangles whose corners are not finite
};

}  // namespace kvrender
