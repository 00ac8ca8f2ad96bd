// Which object a ray meets first, where, with which normal and surface.
#pragma once

#include <cstdint>
#include <limits>

#include "raytracer/RenderScene.h"

namespace kvrender {

struct RayHit {
  Vector3D point;
  Vector3D normal;  // not of unit length
  const SurfaceTexture* texture = nullptr;
  int16_t castsShadow = 0;
  int16_t hasTexCoords = 0;
  double u = 0, v = 0;
};

inline void PointAt(Vector3D& p, const RenderRay& r, double t) {
  p.x = r.origin.x + t * r.direction.x;
  p.y = r.origin.y + t * r.direction.y;
  p.z = r.origin.z + t * r.direction.z;
}

// The surface of a hit: the object's texture and shadow flag.
inline void SetSurface(RayHit& hit, const SceneObject& obj) {
  hit.texture = &obj.texture;
  hit.castsShadow = obj.castsShadow;
}

// What a triangle writes into a hit: point, normal, texture coordinates.
inline void CopyTriangleHit(RayHit& dst, const RayHit& src) {
  dst.point = src.point;
  dst.normal = src.normal;
  dst.hasTexCoords = src.hasTexCoords;
  dst.u = src.u;
  dst.v = src.v;
}

// Position in the object list of the nearest object the ray meets, or -1.
// Of two objects at the same parameter the earlier in the list wins.
int FindNearestHit(const RenderScene& scene, RayHit& hit, const RenderRay& ray);
// The same search without the bounding hierarchy: the reference answer.
int FindNearestHitLinear(const RenderScene& scene, RayHit& hit, const RenderRay& ray);

inline constexpr double kNoLimit = std::numeric_limits<double>::infinity();

// t of the object's nearest hit beyond RenderEpsilon (0 for none), with the
// hit in the coordinates of the caller's ray. With a limit the answer is
// exact when that hit lies at most `tmax` away; otherwise it is a miss or
// some hit beyond `tmax`, which the caller does not want anyway.
double IntersectObject(RayHit& hit, const RenderRay& ray, const SceneObject& obj, double tmax = kNoLimit);

// Whether the object's nearest hit lies strictly between RenderEpsilon and
// t = 1; for triangle lists found by any hit in that range, without the
// search for the nearest, and for CSG objects by either operand's.
bool BlocksSegment(const SceneObject& obj, const RenderRay& ray);
// The same for a CSG object, with the ray in its coordinates.
bool CsgBlocksSegment(const RenderRay& ray, const SceneObject& obj);
// Whether every surface of the object that a shadow ray can meet casts a
// shadow and lets no light through, so that meeting one ends the test.
bool OpaqueToShadows(const SceneObject& obj);

// t of a plane's hit, not yet checked against RenderEpsilon; 0 for a ray
// along it.
inline double PlaneHitT(const PlaneShape& s, const RenderRay& ray) {
  double den = VectorDot(s.normal, ray.direction);
  if (den == 0) return 0;
  return -(VectorDot(s.normal, ray.origin) - s.offset) / den;
}

// Shape routines: the ray is in the shape's own coordinates.
double IntersectPlane(RayHit& hit, const RenderRay& ray, const SceneObject& obj);
double IntersectSphere(RayHit& hit, const RenderRay& ray, const SceneObject& obj);
double IntersectEllipsoid(RayHit& hit, const RenderRay& ray, const SceneObject& obj);
double IntersectBox(RayHit& hit, const RenderRay& ray, const SceneObject& obj);
double IntersectTriangle(RayHit& hit, const RenderRay& ray, const SceneObject& obj);
double IntersectTriangleList(RayHit& hit, const RenderRay& ray, const SceneObject& obj, double tmax = kNoLimit);
double IntersectDisc(RayHit& hit, const RenderRay& ray, const SceneObject& obj);
double IntersectCylinder(RayHit& hit, const RenderRay& ray, const SceneObject& obj);
double IntersectCone(RayHit& hit, const RenderRay& ray, const SceneObject& obj);
double IntersectTorus(RayHit& hit, const RenderRay& ray, const SceneObject& obj);
double IntersectPeak(RayHit& hit, const RenderRay& ray, const SceneObject& obj);
double IntersectFlask(RayHit& hit, const RenderRay& ray, const SceneObject& obj);
double IntersectCsg(RayHit& hit, const RenderRay& ray, const SceneObject& obj, double tmax = kNoLimit);

// t of a triangle's hit, seen only when the ray runs along its normal, and
// the point of the hit; 0 for none, and for a plane met beyond `limit`
// (whose corners are then not looked at). Works on any record with the
// corners `p`, `axis`, `normal` and `k` of a SceneTriangle.
template <class Triangle>
inline double TriangleHitT(const Triangle& tri, const RenderRay& ray, Vector3D& point,
                           double limit = std::numeric_limits<double>::infinity()) {
  const Vector3D& n = tri.normal;
  double den = VectorDot(n, ray.direction);
  if (!(den > 0)) return 0;
  double t = -(VectorDot(n, ray.origin) - tri.k) / den;
  if (!(t > RenderEpsilon) || t > limit) return 0;
  PointAt(point, ray, t);
  double pp, pq;
  switch (tri.axis) {
    case 1: pp = point.x; pq = point.y; break;
    case 2: pp = point.x; pq = point.z; break;
    default: pp = point.y; pq = point.z; break;
  }
  int crossings = 0;
  for (int i = 0; i < 3; ++i) {
    int j = i == 2 ? 0 : i + 1;
    double pa = tri.p[i][0] - pp, qa = tri.p[i][1] - pq;
    double pb = tri.p[j][0] - pp, qb = tri.p[j][1] - pq;
    if ((qa < 0) == (qb < 0)) continue;
    if (pa >= 0 && pb >= 0) {
      ++crossings;
    } else if (pa < 0 && pb < 0) {
      continue;
    } else if (pb - (pb - pa) * qb / (qb - qa) > 0) {
      ++crossings;
    }
  }
  return (crossings & 1) ? t : 0;
}

// One triangle, seen only when the ray runs along its normal: t of the hit
// or 0. Writes point, normal and texture coordinates only on a hit.
double IntersectSceneTriangle(RayHit& hit, const RenderRay& ray, const SceneTriangle& tri);
// What a hit of the triangle at `point` writes into `hit`.
void SetTriangleHit(RayHit& hit, const SceneTriangle& tri, const Vector3D& point);
// Plain search over a triangle chain in order (the reference answer).
double IntersectTriangleChain(RayHit& hit, const RenderRay& ray, const TriangleListShape& list);

double TorusValue(double t, double r0, double r1, const RenderRay& ray);
double TorusSlope(double t, double r0, const RenderRay& ray);
double PeakValue(double t, const RenderRay& ray);
double PeakSlope(double t, const RenderRay& ray);

int IsInside(const SceneObject& obj, const Vector3D& point);
int HitsBoundingVolumeOf(const RenderRay& ray, const SceneObject& obj);
// Most objects have no bounding volume of their own: that costs no call.
inline int HitsBoundingVolume(const RenderRay& ray, const SceneObject& obj) {
  return obj.boundingKind == kBoundNone || HitsBoundingVolumeOf(ray, obj);
}
int HitsBoundingBox(const RenderRay& ray, const BoxShape& box);
int HitsBoundingSphere(const RenderRay& ray, const SphereShape& sphere);
void CopyHit(RayHit& dst, const RayHit& src);

}  // namespace kvrender
