#include "raytracer/ObjectBvh.h"

#include <algorithm>
#include <cmath>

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
        // Every accepted hit lies inside both solids; a plain solid that is
        // not inverted keeps all of them within its own bounds.
        auto closedSolid = [](const SceneObject& o) {
          return !o.inverted && (o.kind == kSphere || o.kind == kEllipsoid || o.kind == kBox ||
                                 o.kind == kCylinder || o.kind == kCone);
        };
        if (closedSolid(*node.left) && l.finite()) return l;
        if (closedSolid(*node.right) && r.finite()) return r;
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

Aabb ObjectHitBounds(const SceneObject& obj) {
  Aabb local = ShapeBounds(obj);
  if (!local.finite()) return Aabb{};
  local.pad();
  Aabb world;
  for (int m = 0; m < 8; ++m) {
    Vector3D p{(m & 1) ? local.hi[0] : local.lo[0], (m & 2) ? local.hi[1] : local.lo[1],
               (m & 4) ? local.hi[2] : local.lo[2]};
    TransformPointForward(p, obj.transform);
    world.add(p);
  }
  if (!world.finite()) return Aabb{};
  world.pad();
  return world;
}

std::unique_ptr<ObjectBvh> ObjectBvh::Build(const RenderScene& scene) {
  auto bvh = std::unique_ptr<ObjectBvh>(new ObjectBvh());
  size_t n = scene.objects.size();
  if (n > static_cast<size_t>(INT32_MAX)) return nullptr;
  std::vector<Aabb> boxes(n);
  for (size_t i = 0; i < n; ++i) {
    boxes[i] = ObjectHitBounds(*scene.objects[i]);
    if (boxes[i].finite()) bvh->order_.push_back(static_cast<int32_t>(i));
    else bvh->unbounded_.push_back(static_cast<int32_t>(i));
  }
  if (!bvh->order_.empty()) bvh->build(boxes, 0, static_cast<int32_t>(bvh->order_.size()));
  return bvh;
}

int32_t ObjectBvh::build(const std::vector<Aabb>& boxes, int32_t begin, int32_t end) {
  int32_t index = static_cast<int32_t>(nodes_.size());
  nodes_.emplace_back();
  Aabb box, centres;
  for (int32_t i = begin; i < end; ++i) {
    const Aabb& b = boxes[static_cast<size_t>(order_[static_cast<size_t>(i)])];
    box.add(b);
    centres.add(Vector3D{b.centre(0), b.centre(1), b.centre(2)});
  }
  nodes_[static_cast<size_t>(index)].box = box;
  if (end - begin <= kLeafSize) {
    nodes_[static_cast<size_t>(index)].first = begin;
    nodes_[static_cast<size_t>(index)].count = end - begin;
    return index;
  }
  int axis = 0;
  double extent = -1;
  for (int a = 0; a < 3; ++a) {
    double e = centres.hi[a] - centres.lo[a];
    if (e > extent) {
      extent = e;
      axis = a;
    }
  }
  int32_t mid = begin + (end - begin) / 2;
  std::nth_element(order_.begin() + begin, order_.begin() + mid, order_.begin() + end, [&](int32_t l, int32_t r) {
    return boxes[static_cast<size_t>(l)].centre(axis) < boxes[static_cast<size_t>(r)].centre(axis);
  });
  build(boxes, begin, mid);
  int32_t right = build(boxes, mid, end);
  nodes_[static_cast<size_t>(index)].first = right;
  return index;
}

int ObjectBvh::nearestHit(const RenderScene& scene, RayHit& hit, const RenderRay& ray) const {
  double best = 0;
  int bestIndex = -1;
  RayHit scratch;
  auto consider = [&](int32_t i) {
    double t = IntersectObject(scratch, ray, *scene.objects[static_cast<size_t>(i)]);
    if (!(t > RenderEpsilon)) return;
    if (bestIndex < 0 || t < best || (t == best && i < bestIndex)) {
      best = t;
      bestIndex = i;
      hit = scratch;
    }
  };
  for (int32_t i : unbounded_) consider(i);
  if (nodes_.empty()) return bestIndex;
  const double inf = std::numeric_limits<double>::infinity();
  int32_t stack[128];
  int sp = 0;
  stack[sp++] = 0;
  while (sp > 0) {
    const Node& node = nodes_[static_cast<size_t>(stack[--sp])];
    double entry;
    if (!SlabTest(node.box, ray, 0, bestIndex < 0 ? inf : best, entry)) continue;
    if (node.count > 0) {
      for (int32_t k = 0; k < node.count; ++k) consider(order_[static_cast<size_t>(node.first + k)]);
      continue;
    }
    int32_t left = static_cast<int32_t>(&node - nodes_.data()) + 1, right = node.first;
    double el, er;
    bool hl = SlabTest(nodes_[static_cast<size_t>(left)].box, ray, 0, inf, el);
    bool hr = SlabTest(nodes_[static_cast<size_t>(right)].box, ray, 0, inf, er);
    if (hl && hr) {
      if (el <= er) {
        stack[sp++] = right;
        stack[sp++] = left;
      } else {
        stack[sp++] = left;
        stack[sp++] = right;
      }
    } else if (hl) {
      stack[sp++] = left;
    } else if (hr) {
      stack[sp++] = right;
    }
  }
  return bestIndex;
}

void ObjectBvh::segmentCandidates(const RenderRay& ray, double tmax, std::vector<int>& out) const {
  out.assign(unbounded_.begin(), unbounded_.end());
  if (!nodes_.empty()) {
    int32_t stack[128];
    int sp = 0;
    stack[sp++] = 0;
    while (sp > 0) {
      const Node& node = nodes_[static_cast<size_t>(stack[--sp])];
      double entry;
      if (!SlabTest(node.box, ray, 0, tmax, entry)) continue;
      if (node.count > 0) {
        for (int32_t k = 0; k < node.count; ++k) out.push_back(order_[static_cast<size_t>(node.first + k)]);
        continue;
      }
      stack[sp++] = node.first;
      stack[sp++] = static_cast<int32_t>(&node - nodes_.data()) + 1;
    }
  }
  std::sort(out.begin(), out.end());
}

}  // namespace kvrender
