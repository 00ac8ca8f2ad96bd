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

// Bounds of every point inside the object's solid, in the coordinates of
// its parent; not finite when unknown or unbounded.
Aabb ObjectSolidBounds(const SceneObject& obj);
// The same for the solid the object would have without its INVERT: an
// inverted object holds every point outside these bounds.
Aabb ObjectHoleBounds(const SceneObject& obj);

// Fills the operand lists of the object's CSG nodes at every depth and,
// when `bounded`, the bounds of the operands' hits and solids.
void PrepareCsgOperands(SceneObject& obj, bool bounded);

class ObjectBvh {
 public:
  static std::unique_ptr<ObjectBvh> Build(const RenderScene& scene);
  // OpaqueToShadows of the object at this position, as it was when built.
  bool opaqueToShadows(int index) const { return opaque_[static_cast<size_t>(index)] != 0; }
  int nearestHit(const RenderScene& scene, RayHit& hit, const RenderRay& ray) const;
  // Calls visit(index) for the objects that may be met between the ray's
  // origin and `tmax`, nearer boxes first, until visit returns true.
  // Returns whether a visit stopped the walk.
  template <class Visit>
  bool visitSegment(const RenderRay& ray, double tmax, Visit visit) const {
    for (const PlainPlane& p : planes_) {
      double t = PlaneHitT(p.shape, ray);
      if (t > RenderEpsilon && t < tmax && visit(p.index)) return true;
    }
    for (int32_t i : unbounded_)
      if (visit(i)) return true;
    bool stopped = false;
    // Once stopped, a negative limit prunes every box still waiting.
    tree_.traverse(
        ray, [&] { return stopped ? -1.0 : tmax; },
        [&](int32_t i) {
          if (!stopped) stopped = visit(i);
        });
    return stopped;
  }

 private:
  // A plane without transform or bounding of its own, tested here with the
  // arithmetic of its search before the search itself is called.
  struct PlainPlane {
    PlaneShape shape;
    int32_t index;
  };

  BoundingHierarchy tree_;
  std::vector<PlainPlane> planes_;
  std::vector<int32_t> unbounded_;
  std::vector<uint8_t> opaque_;
};

}  // namespace kvrender
