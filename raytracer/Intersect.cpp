/*
 * Finds where a ray first meets a scene object, and whether it meets one before a segment's end.
 * IntersectObject runs a bounding-volume pretest, moves a copy of the ray into object space and
 * hands it to the shape's own routine. Each routine returns the ray parameter t of its hit, or 0
 * for a miss, and fills in the point and normal in object space. IntersectObject then carries the
 * hit back to the parent space. FindNearestHit and BlocksSegment build the scene-level queries on
 * top of it, and normals are left unnormalised.
 */
#include "raytracer/Intersect.h"

#include <cmath>

#include "raytracer/ObjectBvh.h"
#include "raytracer/TriangleBvh.h"

namespace kvrender {

double IntersectObject(RayHit& hit, const RenderRay& ray, const SceneObject& obj, double tmax) {
  // Only the triangle paths set texture coordinates, so a stale flag from an earlier hit must not
  // survive into this one.
  hit.hasTexCoords = 0;
  if (!HitsBoundingVolume(ray, obj)) return 0;
  // The copy keeps the caller's ray in parent space; the transform rewrites it in place.
  RenderRay local = ray;
  TransformRayToObject(local, obj.transform);
  double t;
  switch (obj.kind) {
    case kPlane: t = IntersectPlane(hit, local, obj); break;
    case kSphere: t = IntersectSphere(hit, local, obj); break;
    case kEllipsoid: t = IntersectEllipsoid(hit, local, obj); break;
    case kBox: t = IntersectBox(hit, local, obj); break;
    case kTriangle: t = IntersectTriangle(hit, local, obj); break;
    // Only triangle lists and CSG use tmax; the other shapes return their nearest hit at any
    // distance, so callers compare against the limit themselves.
    case kTriangleList: t = IntersectTriangleList(hit, local, obj, tmax); break;
    case kDisc: t = IntersectDisc(hit, local, obj); break;
    case kCylinder: t = IntersectCylinder(hit, local, obj); break;
    case kCone: t = IntersectCone(hit, local, obj); break;
    case kTorus: t = IntersectTorus(hit, local, obj); break;
    case kPeak: t = IntersectPeak(hit, local, obj); break;
    case kFlask: t = IntersectFlask(hit, local, obj); break;
    case kCsg: t = IntersectCsg(hit, local, obj, tmax); break;
    default: t = 0; break;
  }
  // A miss leaves the hit untransformed; whatever a routine wrote into it is not carried back.
  if (t > RenderEpsilon) {
    TransformHitToParent(hit.point, hit.normal, obj.transform);
    // An inverted object is the complement of its solid, so its outward side is the opposite one.
    if (obj.inverted == 1) VectorNegate(hit.normal, hit.normal);
  }
  return t;
}

// A hit blocks only strictly between RenderEpsilon and 1 along the ray, that is before the tip of
// its direction vector. CSG objects and triangle lists take their own path so that the first
// blocking hit found ends the search, not the nearest one.
bool BlocksSegment(const SceneObject& obj, const RenderRay& ray) {
  if (obj.kind == kCsg) {
    if (!HitsBoundingVolume(ray, obj)) return false;
    RenderRay local = ray;
    TransformRayToObject(local, obj.transform);
    return CsgBlocksSegment(local, obj);
  }
  if (obj.kind == kTriangleList) {
    if (!HitsBoundingVolume(ray, obj)) return false;
    RenderRay local = ray;
    TransformRayToObject(local, obj.transform);
    const auto& list = std::get<TriangleListShape>(obj.shape);
    if (list.bvh) return list.bvh->anyHitBelow(local, 1.0, list);
    RayHit scratch;
    for (const SceneTriangle& tri : list.triangles) {
      double t = IntersectSceneTriangle(scratch, local, tri);
      if (t > RenderEpsilon && t < 1) return true;
    }
    return false;
  }
  RayHit hit;
  // Simple shapes ignore the 1.0 limit, hence the test on t that follows.
  double t = IntersectObject(hit, ray, obj, 1.0);
  return t > RenderEpsilon && t < 1;
}

bool OpaqueToShadows(const SceneObject& obj) {
  // A CSG node is opaque only when both operands are opaque; a missing side counts as opaque.
  if (const auto* node = std::get_if<CsgNode>(&obj.shape)) {
    // The operands' surfaces are what a ray meets.
    return (!node->left || OpaqueToShadows(*node->left)) && (!node->right || OpaqueToShadows(*node->right));
  }
  const Vector3D& f = obj.texture.filter;
  // The filter's components must sum to almost nothing, for example (0,0,0), as well as the object
  // casting shadows.
  return obj.castsShadow == 1 && f.x + f.y + f.z <= 1e-7;
}

int FindNearestHitLinear(const RenderScene& scene, RayHit& hit, const RenderRay& ray) {
  // best starts at -1 and index at -1, so a scene with no hit returns -1 and leaves the caller's
  // hit untouched. The strict t < best means that among equal hits the earlier object wins.
  double best = -1;
  int index = -1;
  RayHit scratch;
  for (size_t i = 0; i < scene.objects.size(); ++i) {
    double t = IntersectObject(scratch, ray, *scene.objects[i]);
    if (t > RenderEpsilon && (best <= RenderEpsilon || t < best)) {
      best = t;
      index = static_cast<int>(i);
      hit = scratch;
    }
  }
  return index;
}

int FindNearestHit(const RenderScene& scene, RayHit& hit, const RenderRay& ray) {
  // The object BVH is used only when acceleration is on and a BVH has been built.
  if (scene.accelerate && scene.objectBvh) return scene.objectBvh->nearestHit(scene, hit, ray);
  return FindNearestHitLinear(scene, hit, ray);
}

double IntersectPlane(RayHit& hit, const RenderRay& ray, const SceneObject& obj) {
  const auto& s = std::get<PlaneShape>(obj.shape);
  double t = PlaneHitT(s, ray);
  if (!(t > RenderEpsilon)) return 0;
  PointAt(hit.point, ray, t);
  hit.normal = s.normal;
  SetSurface(hit, obj);
  return t;
}

double IntersectSphere(RayHit& hit, const RenderRay& ray, const SceneObject& obj) {
  const auto& s = std::get<SphereShape>(obj.shape);
  Vector3D w;
  VectorSubtract(w, ray.origin, s.centre);
  // This is the half-b form of a t² + 2b t + c = 0. For example, an origin at the centre, a radius
  // of 2 and d = (1,0,0) give a = 1, b = 0, c = -4 and root 2. The near root -2 is rejected, so t
  // = 2, the exit from inside.
  double a = VectorDot(ray.direction, ray.direction);
  double b = VectorDot(ray.direction, w);
  double c = VectorDot(w, w) - s.radius * s.radius;
  double disc = b * b - a * c;
  if (disc < 0) return 0;
  double root = std::sqrt(disc);
  double t = (-b - root) / a;
  if (!(t > RenderEpsilon)) {
    t = (-b + root) / a;
    if (!(t > RenderEpsilon)) return 0;
  }
  PointAt(hit.point, ray, t);
  // The normal's length equals the radius.
  VectorSubtract(hit.normal, hit.point, s.centre);
  SetSurface(hit, obj);
  return t;
}

double IntersectEllipsoid(RayHit& hit, const RenderRay& ray, const SceneObject& obj) {
  const auto& s = std::get<EllipsoidShape>(obj.shape);
  const Vector3D& d = ray.direction;
  const Vector3D& r = s.radii;
  Vector3D w;
  VectorSubtract(w, ray.origin, s.centre);
  double rx2 = r.x * r.x, ry2 = r.y * r.y, rz2 = r.z * r.z;
  // The sphere equations again, with each axis scaled by its radius. The smaller root above
  // RenderEpsilon wins.
  double a = d.x * d.x / rx2 + d.y * d.y / ry2 + d.z * d.z / rz2;
  double b = w.x * d.x / rx2 + w.y * d.y / ry2 + w.z * d.z / rz2;
  double c = w.x * w.x / rx2 + w.y * w.y / ry2 + w.z * w.z / rz2 - 1;
  double disc = b * b - a * c;
  if (disc < 0) return 0;
  double root = std::sqrt(disc);
  double t1 = (-b + root) / a;  // far root
  double t2 = (-b - root) / a;  // near root
  double t;
  if (t1 > RenderEpsilon && (t1 < t2 || t2 < RenderEpsilon))
    t = t1;
  else if (t2 > RenderEpsilon && (t2 < t1 || t1 < RenderEpsilon))
    t = t2;
  else
    return 0;
  PointAt(hit.point, ray, t);
  // This is half the gradient of the implicit surface, so it points outward but is not unit
  // length.
  VectorSet(hit.normal, (hit.point.x - s.centre.x) / rx2, (hit.point.y - s.centre.y) / ry2,
            (hit.point.z - s.centre.z) / rz2);
  SetSurface(hit, obj);
  return t;
}

namespace {

// The two faces of a box across `axis`: the nearer hit than `best` (-1 for
// none yet) on either, written into `hit`. The axes are constants, so that
// the coordinates stay in registers.
template <int axis>
inline void BoxFaces(RayHit& hit, const double (&o)[3], const double (&d)[3], const double (&lo)[3],
                     const double (&hi)[3], double& best) {
  constexpr int u = (axis + 1) % 3, v = (axis + 2) % 3;
  // A ray parallel to this face pair cannot cross either face.
  if (d[axis] == 0) return;
  for (int side = 0; side < 2; ++side) {
    const double k = side ? hi[axis] : lo[axis];
    const double along = k - o[axis];
    // A face behind the origin gives t <= 0: known without the division.
    if ((along > 0) != (d[axis] > 0)) continue;
    const double t = along / d[axis];
    if (!(t > RenderEpsilon) || !(best < 0 || t < best)) continue;
    const double pu = o[u] + t * d[u], pv = o[v] + t * d[v];
    // The crossing point must lie within the box's extent on both other axes, edges included.
    if (pu < lo[u] || pu > hi[u] || pv < lo[v] || pv > hi[v]) continue;
    best = t;
    double p[3], n[3] = {0, 0, 0};
    // Writing k exactly, rather than o + t·d, keeps the hit point on the face despite rounding.
    p[axis] = k;
    p[u] = pu;
    p[v] = pv;
    // The lo face faces the negative axis and the hi face the positive one.
    n[axis] = side ? 1 : -1;
    VectorSet(hit.point, p[0], p[1], p[2]);
    VectorSet(hit.normal, n[0], n[1], n[2]);
  }
}

}  // namespace

double IntersectBox(RayHit& hit, const RenderRay& ray, const SceneObject& obj) {
  const auto& s = std::get<BoxShape>(obj.shape);
  const double o[3] = {ray.origin.x, ray.origin.y, ray.origin.z};
  const double d[3] = {ray.direction.x, ray.direction.y, ray.direction.z};
  const double lo[3] = {s.lo.x, s.lo.y, s.lo.z};
  const double hi[3] = {s.hi.x, s.hi.y, s.hi.z};
  // -1 stands for no hit yet. An origin inside the box yields the exit face, because faces behind
  // the origin are skipped.
  double best = -1;
  BoxFaces<2>(hit, o, d, lo, hi, best);
  BoxFaces<1>(hit, o, d, lo, hi, best);
  BoxFaces<0>(hit, o, d, lo, hi, best);
  if (!(best > RenderEpsilon)) return 0;
  SetSurface(hit, obj);
  return best;
}

double IntersectSceneTriangle(RayHit& hit, const RenderRay& ray, const SceneTriangle& tri) {
  Vector3D point;
  double t = TriangleHitT(tri, ray, point);
  // TriangleHitT signals a miss with exactly 0, and the hit is written only on a hit.
  if (t == 0) return 0;
  SetTriangleHit(hit, tri, point);
  return t;
}

void SetTriangleHit(RayHit& hit, const SceneTriangle& tri, const Vector3D& point) {
  const Vector3D& n = tri.normal;
  hit.point = point;
  hit.normal = n;
  hit.hasTexCoords = 0;
  if (tri.hasTexCoords) {
    Vector3D c[3];
    TriangleCorners(tri, c);
    Vector3D e1, e2, w;
    VectorSubtract(e1, c[1], c[0]);
    VectorSubtract(e2, c[2], c[0]);
    VectorSubtract(w, point, c[0]);
    // These are barycentric weights from triple products against the normal. At corner 1, w = e1
    // gives alpha = 1 and beta = 0, so (u,v) = (uv[2], uv[3]); uv holds one (u,v) pair for each
    // corner in turn. A degenerate triangle with den2 = 0 keeps hasTexCoords at 0.
    double den2 = TripleProduct(e1, e2, n);
    if (den2 != 0) {
      double alpha = TripleProduct(w, e2, n) / den2;
      double beta = TripleProduct(e1, w, n) / den2;
      const double* uv = tri.uv;
      hit.u = uv[0] + alpha * (uv[2] - uv[0]) + beta * (uv[4] - uv[0]);
      hit.v = uv[1] + alpha * (uv[3] - uv[1]) + beta * (uv[5] - uv[1]);
      hit.hasTexCoords = 1;
    }
  }
}

double IntersectTriangle(RayHit& hit, const RenderRay& ray, const SceneObject& obj) {
  double t = IntersectSceneTriangle(hit, ray, std::get<SceneTriangle>(obj.shape));
  if (t > RenderEpsilon) SetSurface(hit, obj);
  return t;
}

double IntersectTriangleChain(RayHit& hit, const RenderRay& ray, const TriangleListShape& list) {
  double best = 0;
  RayHit scratch;
  for (const SceneTriangle& tri : list.triangles) {
    double t = IntersectSceneTriangle(scratch, ray, tri);
    // Nearest hit above RenderEpsilon, with earlier triangles winning ties and no distance limit.
    // Each candidate is tested into scratch so that a rejected triangle never overwrites the
    // result.
    if (t > RenderEpsilon && (best < RenderEpsilon || t < best)) {
      best = t;
      CopyTriangleHit(hit, scratch);
    }
  }
  return best;
}

double IntersectTriangleList(RayHit& hit, const RenderRay& ray, const SceneObject& obj, double tmax) {
  const auto& list = std::get<TriangleListShape>(obj.shape);
  // Only the BVH path honours tmax; the linear chain searches every triangle.
  double best = list.bvh ? list.bvh->nearestHit(hit, ray, list, tmax) : IntersectTriangleChain(hit, ray, list);
  if (best > RenderEpsilon) SetSurface(hit, obj);
  return best;
}

double IntersectDisc(RayHit& hit, const RenderRay& ray, const SceneObject& obj) {
  const auto& s = std::get<DiscShape>(obj.shape);
  // The disc proper; the rim itself is not part of it.
  double den = VectorDot(s.normal, ray.direction);
  if (den == 0) return 0;
  // The plane is n·x = k, so t = (k − n·o)/(n·d); den == 0 means the ray runs parallel to it.
  double t = -(VectorDot(s.normal, ray.origin) - s.k) / den;
  if (!(t > RenderEpsilon)) return 0;
  Vector3D p, w;
  PointAt(p, ray, t);
  VectorSubtract(w, p, s.centre);
  if (!(s.radius * s.radius > VectorDot(w, w))) return 0;
  hit.point = p;
  hit.normal = s.normal;
  SetSurface(hit, obj);
  return t;
}

double IntersectCylinder(RayHit& hit, const RenderRay& ray, const SceneObject& obj) {
  const auto& s = std::get<CylinderShape>(obj.shape);
  const Vector3D& o = ray.origin;
  const Vector3D& d = ray.direction;
  // The cylinder's axis is z from 0 to length, and the wall x² + y² = r² depends on x and y alone.
  // Dividing by dd makes the quadratic monic, so the roots are -b ± root.
  double L = s.length, r2 = s.radius * s.radius;
  double dd = d.x * d.x + d.y * d.y;
  if (dd == 0) return 0;
  double q = 1 / dd;
  double b = q * (o.x * d.x + o.y * d.y);
  double disc = q * (r2 - o.x * o.x - o.y * o.y) + b * b;
  if (disc < 0) return 0;
  double root = std::sqrt(disc);
  double t1 = -b - root, t2 = root - b;
  double wall = 0;
  if (t1 > RenderEpsilon) {
    double z = o.z + t1 * d.z;
    if (z >= 0 && z <= L) wall = t1;
  } else if (t2 > RenderEpsilon) {
    double z = o.z + t2 * d.z;
    if (z >= 0 && z <= L) wall = t2;
  }
  double best = wall;
  // which also marks whether best is valid: the caps compare against best only once which >= 0.
  int which = wall > 0 ? 0 : -1;  // 0 wall, 1 bottom, 2 top
  double cx = 0, cy = 0;
  if (d.z != 0) {
    // Top, then bottom; a cap behind the origin is passed over before the
    // division.
    const double along[2] = {L - o.z, -o.z};
    for (int i = 0; i < 2; ++i) {
      if ((along[i] > 0) != (d.z > 0)) continue;
      double t = along[i] / d.z;
      if (!(t > RenderEpsilon) || !(which < 0 || t < best)) continue;
      double x = o.x + t * d.x, y = o.y + t * d.y;
      if (!(x * x + y * y <= r2)) continue;
      best = t;
      // along[0] is the top at z = L and along[1] the bottom at z = 0, hence the swap in
      // numbering.
      which = i == 0 ? 2 : 1;
      cx = x;
      cy = y;
    }
  }
  if (which < 0) return 0;
  if (which == 0) {
    PointAt(hit.point, ray, best);
    // This is the radial direction in the xy plane, of length equal to the radius.
    VectorSet(hit.normal, hit.point.x, hit.point.y, 0);
  } else if (which == 1) {
    // Cap points take their z exactly from the cap plane.
    VectorSet(hit.point, cx, cy, 0);
    VectorSet(hit.normal, 0, 0, -1);
  } else {
    VectorSet(hit.point, cx, cy, L);
    VectorSet(hit.normal, 0, 0, 1);
  }
  SetSurface(hit, obj);
  return best;
}

double IntersectCone(RayHit& hit, const RenderRay& ray, const SceneObject& obj) {
  const auto& s = std::get<ConeShape>(obj.shape);
  const Vector3D& o = ray.origin;
  const Vector3D& d = ray.direction;
  double L = s.length, R1 = s.r1, R2 = s.r2;
  // The radius grows linearly, r(z) = R1 + k z, and the wall is x² + y² = r(z)². ro is the radius
  // at the origin's height, and b and disc are already divided by a.
  double k = (R2 - R1) / L;
  double a = d.x * d.x + d.y * d.y - k * k * d.z * d.z;
  if (a == 0) return 0;
  double ro = R1 + k * o.z;
  double b = (o.x * d.x + o.y * d.y - k * d.z * ro) / a;
  double disc = b * b - (o.x * o.x + o.y * o.y - ro * ro) / a;
  if (disc < 0) return 0;
  double root = std::sqrt(disc);
  double tn = -b - root, tf = root - b;
  double best = 0;
  bool cap = false;
  // The wall counts only strictly between the ends, where the caps take over. The near root tn
  // replaces tf whenever it lies in range.
  if (tf > RenderEpsilon) {
    double z = o.z + tf * d.z;
    if (z > 0 && z < L) best = tf;
    if (tn > RenderEpsilon) {
      z = o.z + tn * d.z;
      if (z > 0 && z < L) best = tn;
    }
  }
  double cx = 0, cy = 0;
  if (d.z != 0) {
    const double capT[2] = {-o.z / d.z, (L - o.z) / d.z};
    const double capR[2] = {R1, R2};
    for (int i = 0; i < 2; ++i) {
      double t = capT[i];
      // Cap 0 is the bottom (z = 0, radius R1, normal −z) and cap 1 the top (z = L, radius R2,
      // normal +z). A cap wins only if it is nearer than the current best.
      if (!(t > RenderEpsilon) || !(best < RenderEpsilon || t < best)) continue;
      double x = o.x + t * d.x, y = o.y + t * d.y;
      if (!(x * x + y * y <= capR[i] * capR[i])) continue;
      best = t;
      cap = true;
      cx = x;
      cy = y;
      hit.normal = {0, 0, i == 0 ? -1.0 : 1.0};
    }
  }
  if (!(best > RenderEpsilon)) return 0;
  hit.point.z = o.z + best * d.z;
  if (cap) {
    hit.point.x = cx;
    hit.point.y = cy;
  } else {
    hit.point.x = o.x + best * d.x;
    hit.point.y = o.y + best * d.y;
    const Vector3D& p = hit.point;
    // The wall normal is (x, y, −k·r). For example, R1 = 1, R2 = 2 and L = 1 give k = 1, so at z =
    // 0.5, where r = 1.5, the normal is (x, y, −1.5), tilting away from the wider end. With k = 0
    // it reduces to the cylinder's normal.
    VectorSet(hit.normal, p.x, p.y, -k * std::sqrt(p.x * p.x + p.y * p.y));
  }
  SetSurface(hit, obj);
  return best;
}

}  // namespace kvrender
