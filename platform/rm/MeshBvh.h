// Bounding-volume hierarchy over one mesh's triangles (faces split into fans)
// in the mesh's own coordinates, for picking. Built on demand and kept until
// the mesh's geometry changes.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rm/MeshGeometry.h"
#include "platform/rm/RmMath.h"

namespace rm {

class MeshBvh {
 public:
  explicit MeshBvh(const MeshGeometry& geometry);

  struct Hit {
    double t = 0;         // along the ray: origin + t x direction
    uint32_t face = 0;    // index of the face in the mesh
  };

  bool Empty() const { return nodes_.empty(); }
  Vec3 BoundsMin() const { return boundsMin_; }
  Vec3 BoundsMax() const { return boundsMax_; }

  // The nearest triangle hit with tMin < t < tMax whose front faces the ray;
  // mirrored says the mesh is drawn through a transform that swaps the sides.
  bool Intersect(const Vec3& origin, const Vec3& direction, double tMin, double tMax, bool mirrored, Hit& out) const;

 private:
  struct Triangle {
    float p0[3], e1[3], e2[3];
    uint32_t face;
  };
  struct Node {
    float lo[3], hi[3];
    uint32_t first = 0;  // leaf: first triangle; inner: index of the left child (right is left + 1)
    uint32_t count = 0;  // triangles in a leaf; 0 for an inner node
  };

  void BuildNode(std::vector<uint32_t>& order, std::vector<std::array<float, 3>>& centres, uint32_t index,
                 uint32_t first, uint32_t count);

  std::vector<Triangle> triangles_;
  std::vector<Node> nodes_;
  Vec3 boundsMin_, boundsMax_;
};

}  // namespace rm
