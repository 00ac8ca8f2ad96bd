// A bounding hierarchy over the top-level objects. Objects without finite
// bounds (planes, peaks, flasks, tori, ...) are tested on every ray. The
// search answers exactly as the plain search in list order does.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "raytracer/BoundingHierarchy.h"
#include "raytracer/Intersect.h"

namespace kvrender {

// Bounds of every point where a ray can meet the object, in the coordinates
// of its parent; not finite when the object has none.
Aabb ObjectHitBounds(const SceneObject& obj);

class ObjectBvh {
 public:
  static std::unique_ptr<ObjectBvh> Build(const RenderScene& scene);
  int nearestHit(const RenderScene& scene, RayHit& hit, const RenderRay& ray) const;
  // Objects that may be met between the ray's origin and `tmax`, in list order.
  void segmentCandidates(const RenderRay& ray, double tmax, std::vector<int>& out) const;

 private:
  BoundingHierarchy tree_;
  std::vector<int32_t> unbounded_;
};

}  // namespace kvrender
