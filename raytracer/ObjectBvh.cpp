#include "raytracer/ObjectBvh.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Check.h"
#include "raytracer/TriangleBvh.h"

namespace kvrender {

namespace {

constexpr int32_t kLeafSize = 2;

Aabb Box(double x0, double y0, double z0, double x1, double y1, double z1) {
  Aabb b;
  b.add(Vector3D{x0, y0, z0});
  b.add(Vector3D{x1, y1, z1});
  return b;
}

bool HasWarpSteps(const TransformList& list) {
  int n = std::clamp<int>(list.count, 0, kMaxTransformSteps);
  for (int i = 0; i < n; ++i)
    if (list.steps[i].kind == kStepWhirl || list.steps[i].kind == kStepTwist) return true;
  return false;
}

// A padded box in an object's frame carried into its parent's, padded again.
Aabb ToParent(Aabb local, const TransformList& transform) {
  if (!local.finite()) return Aabb{};
  local.pad();
  Aabb world;
  for (int m = 0; m < 8; ++m) {
    Vector3D p{(m & 1) ? local.hi[0] : local.lo[0], (m & 2) ? local.hi[1] : local.lo[1],
               (m & 4) ? local.hi[2] : local.lo[2]};
    TransformPointForward(p, transform);
    world.add(p);
  }
  if (!world.finite()) return Aabb{};
  world.pad();
  return world;
}

// The part of `a` within `b`, where a box that is not finite stands for all
// of space; `empty` tells two finite boxes that do not meet.
Aabb Meet(const Aabb& a, const Aabb& b, bool& empty) {
  empty = false;
  if (!a.finite()) return b;
  if (!b.finite()) return a;
  Aabb m;
  for (int i = 0; i < 3; ++i) {
    m.lo[i] = std::max(a.lo[i], b.lo[i]);
    m.hi[i] = std::min(a.hi[i], b.hi[i]);
    if (m.lo[i] > m.hi[i]) empty = true;
  }
  return m;
}

// Bounds of the shape in its own frame.
Aabb ShapeBounds(const SceneObject& obj) {
  switch (obj.kind) {
    case kSphere: {
      const auto& s = std::get<SphereShape>(obj.shape);
      double r = std::fabs(s.radius);
      return Box(s.centre.x - r, s.centre.y - r, s.centre.z - r, s.centre.x + r, s.centre.y + r, s.centre.z + r);
    }
    case kEllipsoid: {
      const auto& s = std::get<EllipsoidShape>(obj.shape);
      const Vector3D& c = s.centre;
      double rx = std::fabs(s.radii.x), ry = std::fabs(s.radii.y), rz = std::fabs(s.radii.z);
      return Box(c.x - rx, c.y - ry, c.z - rz, c.x + rx, c.y + ry, c.z + rz);
    }
    case kBox: {
      const auto& s = std::get<BoxShape>(obj.shape);
      return Box(s.lo.x, s.lo.y, s.lo.z, s.hi.x, s.hi.y, s.hi.z);
    }
    case kTriangle: {
      Vector3D c[3];
      TriangleCorners(std::get<SceneTriangle>(obj.shape), c);
      Aabb b;
      for (const Vector3D& v : c) b.add(v);
      return b;
    }
    case kTriangleList: {
      const auto& s = std::get<TriangleListShape>(obj.shape);
      if (s.bvh) return s.bvh->bounds();
      Aabb b;
      for (const SceneTriangle& t : s.triangles) {
        Vector3D c[3];
        TriangleCorners(t, c);
        for (const Vector3D& v : c) b.add(v);
      }
      return b;
    }
    case kDisc: {
      const auto& s = std::get<DiscShape>(obj.shape);
      double r = std::fabs(s.radius);
      const Vector3D& c = s.centre;
      return Box(c.x - r, c.y - r, c.z - r, c.x + r, c.y + r, c.z + r);
    }
    case kCylinder: {
      const auto& s = std::get<CylinderShape>(obj.shape);
      double r = std::fabs(s.radius);
      return Box(-r, -r, std::min(0.0, s.length), r, r, std::max(0.0, s.length));
    }
    case kCone: {
      const auto& s = std::get<ConeShape>(obj.shape);
      double r = std::max(std::fabs(s.r1), std::fabs(s.r2));
      return Box(-r, -r, std::min(0.0, s.length), r, r, std::max(0.0, s.length));
    }
    case kCsg: {
      const auto& node = std::get<CsgNode>(obj.shape);
      if (!node.left || !node.right) return Aabb{};
      Aabb l = ObjectHitBounds(*node.left), r = ObjectHitBounds(*node.right);
      if (node.operation == kCsgAnd) {
        // A hit of one operand counts only inside the other's solid.
        bool noneL, noneR;
        l = Meet(l, ObjectSolidBounds(*node.right), noneL);
        r = Meet(r, ObjectSolidBounds(*node.left), noneR);
        if (noneL) return noneR ? Aabb{} : r;
        if (noneR) return l;
      }
      if (!l.finite() || !r.finite()) return Aabb{};
      l.add(r);
      return l;
    }
    default:  // planes, tori, peaks and flasks: no finite bounds used
      return Aabb{};
  }
}

}  // namespace

Aabb ObjectHitBounds(const SceneObject& obj) { return ToParent(ShapeBounds(obj), obj.transform); }


Aabb ObjectSolidBounds(const SceneObject& obj) {
  // An inverted solid reaches to infinity.
  if (obj.inverted) return Aabb{};
  return ObjectHoleBounds(obj);
}

Aabb ObjectHoleBounds(const SceneObject& obj) {
  // Warping steps move the inside where the corners of a box do not follow.
  if (HasWarpSteps(obj.transform)) return Aabb{};
  Aabb local;
  switch (obj.kind) {
    case kSphere: case kEllipsoid: case kBox: case kCylinder: case kCone:
      local = ShapeBounds(obj);
      break;
    case kCsg: {
      const auto& node = std::get<CsgNode>(obj.shape);
      if (!node.left || !node.right) return Aabb{};
      Aabb l = ObjectSolidBounds(*node.left), r = ObjectSolidBounds(*node.right);
      if (node.operation == kCsgAnd) {
        bool none;
        local = Meet(l, r, none);
        if (none) return Aabb{};  // nothing inside at all; no bound is safe
      } else if (node.operation == kCsgOr || node.operation == kCsgPlus) {
        if (!l.finite() || !r.finite()) return Aabb{};
        local = l;
        local.add(r);
      }
      break;
    }
    default:  // planes, tori, peaks, flasks; triangles and discs are never inside
      return Aabb{};
  }
  return ToParent(local, obj.transform);
}

namespace {

// Whether a CSG operand can give its own operands to a chain of `op`: the
// same OR or AND, in the same frame, with nothing of its own on top.
bool JoinsChain(const SceneObject& obj, int16_t op) {
  const auto* node = std::get_if<CsgNode>(&obj.shape);
  return node && node->left && node->right && (op == kCsgAnd || op == kCsgOr) && node->operation == op &&
         !obj.inverted && obj.transform.count == 0 && obj.boundingKind == kBoundNone;
}

void CollectChain(SceneObject& obj, int16_t op, std::vector<SceneObject*>& out) {
  if (!JoinsChain(obj, op)) {
    out.push_back(&obj);
    return;
  }
  auto& node = std::get<CsgNode>(obj.shape);
  CollectChain(*node.left, op, out);
  CollectChain(*node.right, op, out);
}

}  // namespace

void PrepareCsgOperands(SceneObject& obj, bool bounded) {
  auto* node = std::get_if<CsgNode>(&obj.shape);
  if (!node) return;
  node->operands.clear();
  if (!node->left || !node->right) return;
  std::vector<SceneObject*> flat;
  CollectChain(*node->left, node->operation, flat);
  CollectChain(*node->right, node->operation, flat);
  for (SceneObject* operand : flat) PrepareCsgOperands(*operand, bounded);
  node->operands.resize(flat.size());
  for (size_t i = 0; i < flat.size(); ++i) node->operands[i].object = flat[i];
  if (!bounded) return;
  std::vector<Aabb> solids(flat.size());
  for (size_t i = 0; i < flat.size(); ++i) solids[i] = ObjectSolidBounds(*flat[i]);
  for (size_t i = 0; i < flat.size(); ++i) {
    OperandBounds& b = node->operands[i].bounds;
    b.hits = ObjectHitBounds(*flat[i]);
    if (node->operation == kCsgAnd) {
      // A hit of one operand counts only inside every other one's solid.
      for (size_t j = 0; j < flat.size() && !b.countsNever; ++j)
        if (j != i) b.hits = Meet(b.hits, solids[j], b.countsNever);
    }
    b.hasHits = b.hits.finite();
    b.solid = solids[i];
    b.hasSolid = b.solid.finite();
    if (flat[i]->inverted) {
      b.hole = ObjectHoleBounds(*flat[i]);
      b.hasHole = b.hole.finite();
    }
  }
}

std::unique_ptr<ObjectBvh> ObjectBvh::Build(const RenderScene& scene) {
  size_t n = scene.objects.size();
  if (n > static_cast<size_t>(INT32_MAX)) return nullptr;
  auto bvh = std::make_unique<ObjectBvh>();
  std::vector<Aabb> boxes(n);
  std::vector<int32_t> items;
  bvh->opaque_.resize(n);
  for (size_t i = 0; i < n; ++i) {
    bvh->opaque_[i] = OpaqueToShadows(*scene.objects[i]);
    boxes[i] = ObjectHitBounds(*scene.objects[i]);
    const SceneObject& obj = *scene.objects[i];
    if (boxes[i].finite()) items.push_back(static_cast<int32_t>(i));
    else if (obj.kind == kPlane && obj.transform.count == 0 && obj.boundingKind == kBoundNone)
      bvh->planes_.push_back({std::get<PlaneShape>(obj.shape), static_cast<int32_t>(i)});
    else bvh->unbounded_.push_back(static_cast<int32_t>(i));
  }
  bvh->tree_.build(boxes, std::move(items), kLeafSize);
#if defined(KV_CHECKS)
  // Every object is searched once: in the hierarchy, as a plain plane or
  // on every ray.
  std::vector<int> placed(n);
  for (int32_t i : bvh->tree_.items()) ++placed[static_cast<size_t>(i)];
  for (const PlainPlane& p : bvh->planes_) ++placed[static_cast<size_t>(p.index)];
  for (int32_t i : bvh->unbounded_) ++placed[static_cast<size_t>(i)];
  for (size_t i = 0; i < n; ++i) KV_CHECK_EQ(placed[i], 1);
#endif
  return bvh;
}

int ObjectBvh::nearestHit(const RenderScene& scene, RayHit& hit, const RenderRay& ray) const {
  double best = 0;
  int bestIndex = -1;
  RayHit scratch;
  auto consider = [&](int32_t i) {
    // Only a hit no farther than the best so far can matter (an equal one
    // wins when it comes earlier in the list).
    double t = IntersectObject(scratch, ray, *scene.objects[static_cast<size_t>(i)],
                               bestIndex < 0 ? kNoLimit : best);
    if (!(t > RenderEpsilon)) return;
    if (bestIndex < 0 || t < best || (t == best && i < bestIndex)) {
      best = t;
      bestIndex = i;
      hit = scratch;
    }
  };
  for (const PlainPlane& p : planes_) {
    // Only a plane that can win is searched, for its hit.
    double t = PlaneHitT(p.shape, ray);
    if (t > RenderEpsilon && (bestIndex < 0 || t < best || (t == best && p.index < bestIndex))) consider(p.index);
  }
  for (int32_t i : unbounded_) consider(i);
  tree_.traverse(
      ray, [&] { return bestIndex < 0 ? std::numeric_limits<double>::infinity() : best; }, consider);
  return bestIndex;
}

}  // namespace kvrender
