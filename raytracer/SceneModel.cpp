/*
 * Sets the scene records to their defaults and copies, resets and merges them. Transform lists are
 * fixed slots with a live count, and a triangle is kept as a plane plus 2D corners that
 * TriangleCorners turns back into space. SceneObject's own new and delete keep freed blocks of
 * exactly its size in one locked, process-wide list, and hand them out again before the global
 * allocator is asked.
 */
#include "raytracer/SceneModel.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <new>
#include <vector>

#include "raytracer/TriangleBvh.h"

namespace kvrender {

namespace {

// About 2.3 MB of blocks at most. Sanitizer builds keep none, so that a
// freed object stays poisoned.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kKeptObjectBlocks = 0;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr size_t kKeptObjectBlocks = 0;
#else
constexpr size_t kKeptObjectBlocks = 1024;
#endif
#else
constexpr size_t kKeptObjectBlocks = 1024;
#endif

struct KeptBlocks {
  std::mutex lock;
  std::vector<void*> blocks;
};

// Never destroyed: objects may be released by static destructors.
KeptBlocks& Kept() {
  static KeptBlocks* const kept = new KeptBlocks;
  return *kept;
}

}  // namespace

void* SceneObject::operator new(size_t size) {
  // Only requests of exactly sizeof(SceneObject) reuse a block, the most recently freed one first;
  // any other size goes to the global operator new.
  if (kKeptObjectBlocks > 0 && size == sizeof(SceneObject)) {
    KeptBlocks& k = Kept();
    const std::lock_guard guard(k.lock);
    if (!k.blocks.empty()) {
      void* p = k.blocks.back();
      k.blocks.pop_back();
      return p;
    }
  }
  return ::operator new(size);
}

void SceneObject::operator delete(void* p, size_t size) noexcept {
  // Null, other sizes and any block arriving once kKeptObjectBlocks are held skip the list; a
  // push_back that cannot grow the vector frees the block normally, since this operator must not
  // throw.
  if (p && kKeptObjectBlocks > 0 && size == sizeof(SceneObject)) {
    KeptBlocks& k = Kept();
    const std::lock_guard guard(k.lock);
    if (k.blocks.size() < kKeptObjectBlocks) {
      try {
        k.blocks.push_back(p);
        return;
      } catch (const std::bad_alloc&) {
      }
    }
  }
  ::operator delete(p);
}

TriangleListShape::TriangleListShape() = default;
TriangleListShape::~TriangleListShape() = default;
TriangleListShape::TriangleListShape(TriangleListShape&&) noexcept = default;
TriangleListShape& TriangleListShape::operator=(TriangleListShape&&) noexcept = default;

void SetDefaultTexture(SurfaceTexture& t) {
  // mapCount is the last colour-map index, so 1 means two entries: orange at 0 blending to black
  // at 1.
  t.mapCount = 1;
  t.mapPosition[0] = 0.0;
  VectorSet(t.mapColor[0], 1.0, 0.3, 0.0);
  t.mapPosition[1] = 1.0;
  VectorSet(t.mapColor[1], 0, 0, 0);
  t.pattern = kPatNone;
  t.hasImage = 0;
  t.imageIndex = 0;
  t.turbulence = 0;
  VectorSet(t.reflect, 0, 0, 0);
  VectorSet(t.filter, 0, 0, 0);
  t.ior = 1.0;
  t.ambient = 0.2;
  t.diffuse = 0.8;
  t.phong = 0.3;
  t.phongSize = 10.0;
  ClearTransformList(t.transform);
  t.lightDisabled = 0;
}

void CopyTexture(SurfaceTexture& dst, const SurfaceTexture& src) {
  // Copies entries 0..mapCount, held to the array: mapCount 1 copies two entries, 20 copies all
  // ten, and a negative count copies entry 0. The raw count is still copied as it is.
  int n = std::clamp<int>(src.mapCount, 0, kColorMapSize - 1);
  for (int i = 0; i <= n; ++i) {
    dst.mapPosition[i] = src.mapPosition[i];
    dst.mapColor[i] = src.mapColor[i];
  }
  dst.mapCount = src.mapCount;
  dst.pattern = src.pattern;
  dst.hasImage = src.hasImage;
  dst.imageIndex = src.imageIndex;
  dst.turbulence = src.turbulence;
  dst.reflect = src.reflect;
  dst.filter = src.filter;
  dst.ior = src.ior;
  dst.ambient = src.ambient;
  dst.diffuse = src.diffuse;
  dst.phong = src.phong;
  dst.phongSize = src.phongSize;
  CopyTransformList(dst.transform, src.transform);
  dst.lightDisabled = src.lightDisabled;
}

void SetupCamera(SceneCamera& c) {
  Vector3D d;
  VectorSubtract(d, c.viewpoint, c.location);
  VectorNormalize(c.direction, d);
  // For the default camera at (0,-10,1) facing the origin, direction is about (0, 0.995, -0.0995)
  // and h, the length of its horizontal part, is 0.995. Then right = (y/h, -x/h, 0) = (1, 0, 0),
  // and up = right x direction is about (0, 0.0995, 0.995).
  double h = std::cos(std::asin(c.direction.z));
  // cos(asin(-1)) is not exactly 0, so a camera looking straight up or down
  // is recognised by its direction having no horizontal part at all.
  bool vertical = c.direction.x == 0 && c.direction.y == 0;
  // A vertical camera has no horizontal part to turn, so it gets (1, 0, 0).
  if (h > 0 && !vertical)
    VectorSet(c.right, c.direction.y / h, -c.direction.x / h, 0);
  else
    VectorSet(c.right, 1, 0, 0);
  VectorCross(c.up, c.right, c.direction);
}

void SetDefaults(RenderSettings& s, SceneCamera& c) {
  s = RenderSettings{};
  c = SceneCamera{};
  SetupCamera(c);
}

void ClearTransformList(TransformList& l) {
  l.count = 0;
  // Every slot is reset, not just the counted ones.
  for (auto& s : l.steps) s = TransformStep{};
}

void CopyTransformList(TransformList& dst, const TransformList& src) { dst = src; }

void AppendTransformSteps(TransformList& dst, const TransformList& src) {
  // Steps that do not fit are dropped from the end of src. With room for 10, 7 existing and 5 new
  // steps keep 10: src's first three land in slots 7 to 9.
  int old = std::clamp<int>(dst.count, 0, kMaxTransformSteps);
  int add = std::clamp<int>(src.count, 0, kMaxTransformSteps);
  int total = std::min(old + add, kMaxTransformSteps);
  for (int i = old; i < total; ++i) dst.steps[i] = src.steps[i - old];
  dst.count = static_cast<int16_t>(total);
}

// Neighbouring SCALE steps multiply and neighbouring MOVE steps add up;
// rotations never merge because they do not commute.
void MergeTransformSteps(TransformList& l) {
  int count = std::clamp<int>(l.count, 0, kMaxTransformSteps);
  int k = 1;
  // k advances only when nothing merged, so a whole run folds into one: MOVE(1,0,0), MOVE(0,2,0),
  // MOVE(0,0,3), SCALE(2,2,2) becomes MOVE(1,2,3), SCALE(2,2,2).
  while (k < count) {
    TransformStep& a = l.steps[k - 1];
    const TransformStep& b = l.steps[k];
    bool merged = false;
    if (a.kind == kStepScale && b.kind == kStepScale) {
      a.v.x *= b.v.x; a.v.y *= b.v.y; a.v.z *= b.v.z;
      merged = true;
    } else if (a.kind == kStepMove && b.kind == kStepMove) {
      a.v.x += b.v.x; a.v.y += b.v.y; a.v.z += b.v.z;
      merged = true;
    }
    if (merged) {
      for (int i = k; i + 1 < count; ++i) l.steps[i] = l.steps[i + 1];
      l.steps[count - 1] = TransformStep{};
      --count;
    } else {
      ++k;
    }
  }
  l.count = static_cast<int16_t>(count);
}

SceneTriangle MakeTriangle(const Vector3D& c0, const Vector3D& c1, const Vector3D& c2) {
  SceneTriangle t;
  Vector3D e1, e2;
  VectorSubtract(e1, c1, c0);
  VectorSubtract(e2, c2, c0);
  VectorCross(t.normal, e1, e2);
  t.k = VectorDot(t.normal, c0);
  double ax = std::fabs(t.normal.x), ay = std::fabs(t.normal.y), az = std::fabs(t.normal.z);
  // The dropped coordinate is the normal's largest component: normal (0,0,2) gives axis 1, keeping
  // (x, y). Ties go to the later branch, so equal |x| and |y| above |z| give axis 3.
  if (az > ax && az > ay)
    t.axis = 1;
  else if (ay > ax)
    t.axis = 2;
  else
    t.axis = 3;
  const Vector3D* c[3] = {&c0, &c1, &c2};
  for (int i = 0; i < 3; ++i) {
    switch (t.axis) {
      case 1: t.p[i][0] = c[i]->x; t.p[i][1] = c[i]->y; break;
      case 2: t.p[i][0] = c[i]->x; t.p[i][1] = c[i]->z; break;
      default: t.p[i][0] = c[i]->y; t.p[i][1] = c[i]->z; break;
    }
  }
  return t;
}

void TriangleCorners(const SceneTriangle& t, Vector3D out[3]) {
  const Vector3D& n = t.normal;
  for (int i = 0; i < 3; ++i) {
    double p = t.p[i][0], q = t.p[i][1];
    switch (t.axis) {
      // Solves the dropped coordinate from n . v = k: for axis 1 with n = (0,0,2) and k = 2, a
      // stored (3, 4) gives z = 2 / 2 = 1.
      case 1: VectorSet(out[i], p, q, (t.k - n.x * p - n.y * q) / n.z); break;
      case 2: VectorSet(out[i], p, (t.k - n.x * p - n.z * q) / n.y, q); break;
      default: VectorSet(out[i], (t.k - n.y * p - n.z * q) / n.x, p, q); break;
    }
  }
}

}  // namespace kvrender
