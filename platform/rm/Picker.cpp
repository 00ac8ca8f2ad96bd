/*
 * Finds every mesh instance a ray meets, nearest first. PickScene skips a mesh when the ray misses
 * its local bounds carried into world space as a box; otherwise the ray is taken into the mesh's
 * local space and handed to its hierarchy. Because the direction goes through the same linear map,
 * the hit's t is the same in both spaces and gives both the world position and the distance.
 */
#include "platform/rm/Picker.h"

#include <algorithm>
#include <limits>

#include "platform/rm/Direct3DRMFrame.h"
#include "platform/rm/Direct3DRMMeshBuilder.h"
#include "platform/rm/MeshBvh.h"

namespace rm {

namespace {

// Whether the ray meets the world box of the mesh's local bounds.
bool RayMeetsWorldBounds(const MeshBvh& bvh, const Matrix4& world, const PickRay& ray) {
  Vec3 lo{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
          std::numeric_limits<double>::infinity()};
  Vec3 hi = -lo;
  // The bits of corner pick min or max per axis to give the 8 corners of the local box; the box
  // around their images encloses the whole transformed box.
  for (int corner = 0; corner < 8; ++corner) {
    const Vec3 local{(corner & 1) ? bvh.BoundsMax().x : bvh.BoundsMin().x,
                     (corner & 2) ? bvh.BoundsMax().y : bvh.BoundsMin().y,
                     (corner & 4) ? bvh.BoundsMax().z : bvh.BoundsMin().z};
    const Vec3 p = world.TransformPoint(local);
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  double t0 = ray.tMin, t1 = ray.tMax;
  for (int a = 0; a < 3; ++a) {
    const double o = ray.origin[a], d = ray.direction[a];
    // A ray parallel to the slabs meets the box only when its origin lies between them.
    if (d == 0) {
      if (o < lo[a] || o > hi[a]) return false;
      continue;
    }
    double n = (lo[a] - o) / d, f = (hi[a] - o) / d;
    if (n > f) std::swap(n, f);
    t0 = std::max(t0, n);
    t1 = std::min(t1, f);
    if (t1 < t0) return false;
  }
  return true;
}

std::shared_ptr<Direct3DRMFrameArray> PathTo(const Direct3DRMFrame* frame) {
  std::vector<std::shared_ptr<Direct3DRMFrame>> path;
  auto f = std::const_pointer_cast<Direct3DRMFrame>(
      std::static_pointer_cast<const Direct3DRMFrame>(frame->shared_from_this()));
  // Walks from the frame up through its parents, then reverses, so the path reads from the root
  // down to the frame.
  for (; f; f = f->Parent()) path.push_back(f);
  std::reverse(path.begin(), path.end());
  return std::make_shared<Direct3DRMFrameArray>(std::move(path));
}

}  // namespace

std::vector<Direct3DRMPickedArray::Entry> PickScene(const SceneContents& scene, const PickRay& ray) {
  std::vector<Direct3DRMPickedArray::Entry> hits;
  for (const SceneMesh& m : scene.meshes) {
    const auto bvh = m.mesh->Bvh();
    if (bvh->Empty() || !RayMeetsWorldBounds(*bvh, m.world, ray)) continue;
    const auto toLocal = m.world.Inverse();
    // A transform that cannot be inverted gives no local space for the ray, so its mesh is
    // skipped.
    if (!toLocal) continue;
    // Either a mirroring world transform or a mirroring camera swaps the faces' sides; the two
    // together cancel out.
    const bool mirrored = (m.world.Determinant3() < 0) != ray.cameraMirrored;
    MeshBvh::Hit hit;
    if (!bvh->Intersect(toLocal->TransformPoint(ray.origin), toLocal->TransformVector(ray.direction), ray.tMin,
                        ray.tMax, mirrored, hit))
      continue;
    Direct3DRMPickedArray::Entry e;
    e.visual = m.mesh;
    e.frames = PathTo(m.frame);
    e.desc.ulFaceIdx = hit.face;
    e.desc.lGroupIdx = 0;
    e.desc.vPosition = (ray.origin + ray.direction * hit.t).ToD3D();
    e.distance = hit.t;
    hits.push_back(std::move(e));
  }
  // Stable, so meshes hit at the same distance keep their scene order.
  std::stable_sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.distance < b.distance; });
  return hits;
}

}  // namespace rm
