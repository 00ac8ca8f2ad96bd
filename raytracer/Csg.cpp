// Constructive solid geometry, bounding pre-tests and inside tests.
#include <array>
#include <cmath>
#include <optional>

#include "raytracer/Intersect.h"
#include "raytracer/SurfaceTextures.h"

namespace kvrender {

namespace {

// Marching nested CSG trees costs the product of the surfaces met at every
// level; a hostile tree could make one ray take forever. Past this many
// operand intersections for one top-level CSG object the ray counts as a miss.
constexpr long kCsgWorkBudget = 1000000;

struct CsgWork {
  int nesting = 0;
  long spent = 0;
};
thread_local CsgWork g_work;

// The thread's counter, looked up once per node (a thread-local variable
// costs a call in a shared library).
struct NestingScope {
  NestingScope() : work(g_work) {
    if (work.nesting++ == 0) work.spent = 0;
  }
  ~NestingScope() { --work.nesting; }
  CsgWork& work;
};

// Whether the ray can meet the operand's surfaces before `tmax`.
inline bool MayMeet(const CsgOperand& operand, const SlabRay& slab, double tmax) {
  double entry;
  return !operand.bounds.hasHits || SlabTest(operand.bounds.hits, slab, 0, tmax, entry);
}

// `slab` is `ray` as the slab test takes it; `boxTested` when MayMeet
// already answered for these arguments.
double Operand(CsgWork& work, RayHit& hit, const RenderRay& ray, const SlabRay& slab, const CsgOperand& operand,
               double tmax, bool boxTested = false) {
  if (!boxTested && !MayMeet(operand, slab, tmax)) return 0;
  if (++work.spent > kCsgWorkBudget) return 0;
  return IntersectObject(hit, ray, *operand.object, tmax);
}

bool Outside(const Aabb& b, const Vector3D& p) {
  return p.x < b.lo[0] || p.x > b.hi[0] || p.y < b.lo[1] || p.y > b.hi[1] || p.z < b.lo[2] || p.z > b.hi[2];
}

// IsInside of an operand, answered at once for a point outside its solid's
// box, or for an inverted one outside the box of what it leaves out.
int InsideOperand(const CsgOperand& operand, const Vector3D& p) {
  const OperandBounds& bounds = operand.bounds;
  if (bounds.hasSolid && Outside(bounds.solid, p)) return 0;
  if (bounds.hasHole && Outside(bounds.hole, p)) return 1;
  return IsInside(*operand.object, p);
}

// The operands of a node: the prepared list, or its two sides as read.
struct Operands {
  explicit Operands(const CsgNode& node) {
    if (!node.operands.empty()) {
      first = node.operands.data();
      count = node.operands.size();
      return;
    }
    pair.emplace();
    (*pair)[0].object = node.left.get();
    (*pair)[1].object = node.right.get();
    first = pair->data();
  }
  std::optional<std::array<CsgOperand, 2>> pair;
  const CsgOperand* first = nullptr;
  size_t count = 2;
};

// Whether the point lies inside (AND) or outside (OR) every operand but
// the one at `skip`.
bool CountsFor(const Operands& ops, size_t skip, bool wantInside, const Vector3D& p) {
  for (size_t j = 0; j < ops.count; ++j)
    if (j != skip && (InsideOperand(ops.first[j], p) == 1) != wantInside) return false;
  return true;
}

// What is left of a limit after `sum`, with room for the rounding of sums,
// so that no hit within the limit is lost.
double Remaining(double tmax, double sum) { return tmax - sum + (tmax + sum) * 1e-12; }

// Marches along the ray over the surfaces of operand `i` until one lies
// inside (AND) or outside (OR) of all the others. Returns the parameter on
// the CSG ray, or 0; exact up to `tmax`, a miss beyond it.
//
// Most rays miss most operands' boxes: that is answered here, before the
// march proper is called.
double MarchFrom(CsgWork& work, RayHit& hit, const RenderRay& ray, const SlabRay& raySlab, const Operands& ops,
                 size_t i, bool wantInside, double tmax);

inline double March(CsgWork& work, RayHit& hit, const RenderRay& ray, const SlabRay& raySlab, const Operands& ops,
                    size_t i, bool wantInside, double tmax) {
  const CsgOperand& x = ops.first[i];
  if (x.bounds.countsNever || !MayMeet(x, raySlab, Remaining(tmax, 0))) return 0;
  return MarchFrom(work, hit, ray, raySlab, ops, i, wantInside, tmax);
}

double MarchFrom(CsgWork& work, RayHit& hit, const RenderRay& ray, const SlabRay& raySlab, const Operands& ops,
                 size_t i, bool wantInside, double tmax) {
  const CsgOperand& x = ops.first[i];
  double sum = 0;
  // Most marches end at the first surface: the ray is copied only to move on.
  const RenderRay* at = &ray;
  const SlabRay* atSlab = &raySlab;
  RenderRay local;
  std::optional<SlabRay> slab;
  for (;;) {
    double t = Operand(work, hit, *at, *atSlab, x, Remaining(tmax, sum), at == &ray);
    if (!(t > RenderEpsilon)) return 0;
    sum += t;
    if (sum > tmax) return 0;
    if (CountsFor(ops, i, wantInside, hit.point)) return sum;
    if (!slab) {
      local = ray;
      slab.emplace(raySlab);
      at = &local;
      atSlab = &*slab;
    }
    local.origin = hit.point;
    slab->o[0] = local.origin.x;
    slab->o[1] = local.origin.y;
    slab->o[2] = local.origin.z;
  }
}

}  // namespace

void CopyHit(RayHit& dst, const RayHit& src) {
  dst.point = src.point;
  dst.normal = src.normal;
  dst.texture = src.texture;
  dst.castsShadow = src.castsShadow;
}

double IntersectCsg(RayHit& hit, const RenderRay& ray, const SceneObject& obj, double tmax) {
  const auto& node = std::get<CsgNode>(obj.shape);
  if (!node.left || !node.right) return 0;
  NestingScope scope;
  const Operands ops(node);
  const SlabRay slab(ray);
  RayHit scratch;
  if (node.operation == kCsgPlus) {
    RayHit hl, hr;
    double tl = Operand(scope.work, hl, ray, slab, ops.first[0], tmax);
    double tr = Operand(scope.work, hr, ray, slab, ops.first[1], tmax);
    double t;
    if (tl > RenderEpsilon && (tl < tr || tr <= RenderEpsilon)) t = tl;
    else if (tr > RenderEpsilon) t = tr;
    else return 0;
    CopyHit(hit, std::fabs(t - tl) < RenderEpsilon ? hl : hr);
    return t;
  }
  if (node.operation != kCsgAnd && node.operation != kCsgOr) return 0;
  bool wantInside = node.operation == kCsgAnd;
  // Each operand's march matters only up to the best hit so far; of equal
  // hits the later operand's wins.
  double best = 0;
  for (size_t i = 0; i < ops.count; ++i) {
    double t = March(scope.work, scratch, ray, slab, ops, i, wantInside, best > 0 ? best : tmax);
    if (t > 0 && (best == 0 || t <= best)) {
      best = t;
      CopyHit(hit, scratch);
    }
  }
  if (scope.work.spent > kCsgWorkBudget) return 0;
  return best;
}

bool CsgBlocksSegment(const RenderRay& ray, const SceneObject& obj) {
  const auto& node = std::get<CsgNode>(obj.shape);
  if (!node.left || !node.right) return false;
  NestingScope scope;
  const Operands ops(node);
  RayHit hit;
  const SlabRay slab(ray);
  // Whichever operand's hit is the nearest, one below 1 blocks: the first
  // found ends the test.
  CsgWork& work = scope.work;
  auto blocks = [&work](double t) { return t > RenderEpsilon && t < 1 && work.spent <= kCsgWorkBudget; };
  if (node.operation == kCsgPlus)
    return blocks(Operand(work, hit, ray, slab, ops.first[0], 1.0)) ||
           blocks(Operand(work, hit, ray, slab, ops.first[1], 1.0));
  if (node.operation != kCsgAnd && node.operation != kCsgOr) return false;
  bool wantInside = node.operation == kCsgAnd;
  for (size_t i = 0; i < ops.count; ++i)
    if (blocks(March(work, hit, ray, slab, ops, i, wantInside, 1.0))) return true;
  return false;
}

int IsInside(const SceneObject& obj, const Vector3D& point) {
  Vector3D p;
  ApplyTextureTransform(p, obj.transform, point);
  const double x = p.x, y = p.y, z = p.z;
  int in = 0;
  switch (obj.kind) {
    case kPlane: {
      const auto& s = std::get<PlaneShape>(obj.shape);
      in = VectorDot(s.normal, p) <= s.offset;
      break;
    }
    case kSphere: {
      const auto& s = std::get<SphereShape>(obj.shape);
      double dx = x - s.centre.x, dy = y - s.centre.y, dz = z - s.centre.z;
      in = dx * dx + dy * dy + dz * dz <= s.radius * s.radius;
      break;
    }
    case kEllipsoid: {
      const auto& s = std::get<EllipsoidShape>(obj.shape);
      double dx = (x - s.centre.x) / s.radii.x, dy = (y - s.centre.y) / s.radii.y,
             dz = (z - s.centre.z) / s.radii.z;
      in = dx * dx + dy * dy + dz * dz <= 1;
      break;
    }
    case kBox: {
      const auto& s = std::get<BoxShape>(obj.shape);
      in = s.lo.x <= x && x <= s.hi.x && s.lo.y <= y && y <= s.hi.y && s.lo.z <= z && z <= s.hi.z;
      break;
    }
    case kCylinder: {
      const auto& s = std::get<CylinderShape>(obj.shape);
      in = 0 <= z && z <= s.length && x * x + y * y <= s.radius * s.radius;
      break;
    }
    case kCone: {
      const auto& s = std::get<ConeShape>(obj.shape);
      double r = s.r1 + (s.r2 - s.r1) * z / s.length;
      in = 0 <= z && z <= s.length && x * x + y * y <= r * r;
      break;
    }
    case kTorus: {
      const auto& s = std::get<TorusShape>(obj.shape);
      double e = std::sqrt(x * x + y * y) - s.major;
      in = e * e + z * z <= s.minor * s.minor;
      break;
    }
    case kPeak:
      in = x * x + y * y <= 1 / (z * z);
      break;
    case kFlask: {
      const auto& s = std::get<FlaskShape>(obj.shape);
      double r = s.radius - s.variation * std::sin(z);
      in = x * x + y * y <= r * r;
      break;
    }
    case kCsg: {
      const auto& node = std::get<CsgNode>(obj.shape);
      if (!node.left || !node.right) break;
      const Operands ops(node);
      if (node.operation == kCsgOr || node.operation == kCsgPlus) {
        for (size_t i = 0; i < ops.count && !in; ++i) in = InsideOperand(ops.first[i], p) == 1;
      } else if (node.operation == kCsgAnd) {
        in = 1;
        for (size_t i = 0; i < ops.count && in; ++i) in = InsideOperand(ops.first[i], p) == 1;
      }
      break;
    }
    default:  // triangles and discs have no inside
      break;
  }
  return obj.inverted == 1 ? !in : in;
}

int HitsBoundingVolumeOf(const RenderRay& ray, const SceneObject& obj) {
  if (obj.boundingKind == kBoundBox) return HitsBoundingBox(ray, obj.boundingBox);
  if (obj.boundingKind == kBoundSphere) return HitsBoundingSphere(ray, obj.boundingSphere);
  return 1;
}

int HitsBoundingBox(const RenderRay& ray, const BoxShape& box) {
  const double o[3] = {ray.origin.x, ray.origin.y, ray.origin.z};
  const double d[3] = {ray.direction.x, ray.direction.y, ray.direction.z};
  const double lo[3] = {box.lo.x, box.lo.y, box.lo.z};
  const double hi[3] = {box.hi.x, box.hi.y, box.hi.z};
  for (int axis : {2, 1, 0}) {
    if (d[axis] == 0) continue;
    int u = (axis + 1) % 3, v = (axis + 2) % 3;
    for (double k : {lo[axis], hi[axis]}) {
      double t = (k - o[axis]) / d[axis];
      if (!(t > RenderEpsilon)) continue;
      double pu = o[u] + t * d[u], pv = o[v] + t * d[v];
      if (pu >= lo[u] && pu <= hi[u] && pv >= lo[v] && pv <= hi[v]) return 1;
    }
  }
  return 0;
}

int HitsBoundingSphere(const RenderRay& ray, const SphereShape& s) {
  Vector3D w;
  VectorSubtract(w, ray.origin, s.centre);
  double dw = VectorDot(ray.direction, w);
  return dw * dw - VectorDot(ray.direction, ray.direction) * (VectorDot(w, w) - s.radius * s.radius) >= 0;
}

}  // namespace kvrender
