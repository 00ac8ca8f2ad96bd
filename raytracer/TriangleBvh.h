// A bounding hierarchy over the triangles of one list. Its search returns
// exactly what the plain search in list order returns: the smallest t, and
// of equal ones the earliest triangle.
#pragma once

#include <cstdint>
#include <vector>

#include "raytracer/Aabb.h"
#include "raytracer/SceneModel.h"

namespace kvrender {

struct RayHit;

class TriangleBvh {
 public:
  // Null when the list is too short to gain from a hierarchy.
  static std::unique_ptr<TriangleBvh> Build(const TriangleListShape& list);
  double nearestHit(RayHit& hit, const RenderRay& ray, const TriangleListShape& list) const;
  Aabb bounds() const;

 private:
  struct Node {
    Aabb box;
    int32_t first = 0;  // leaf: first index in order_; inner: right child
    int32_t count = 0;  // leaf: number of triangles; inner: 0
  };
  int32_t build(std::vector<Aabb>& boxes, std::vector<double>& centres, int32_t begin, int32_t end);

  std::vector<Node> nodes_;
  std::vector<int32_t> order_;
  std::vector<int32_t> unbounded_;  // triangles whose corners are not finite
};

}  // namespace kvrender
