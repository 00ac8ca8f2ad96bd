/*
 * Readies a freshly read scene for rendering, in a fixed order. Transform lists are merged before
 * their rotations are prepared. Triangle lists without bounds get a box, and the texture
 * transforms of untextured objects are cleared. The noise lattice is built only when a texture
 * needs it outside quick scan. Then come the hierarchies, the fixed random seed, the contribution
 * bailout and the per-trace counters. FreeScene releases the object hierarchy and every list.
 */
#include "raytracer/ScenePrep.h"

#include <algorithm>

#include "platform/base/ParallelFor.h"
#include "raytracer/ObjectBvh.h"
#include "raytracer/ObjectReader.h"
#include "raytracer/SurfaceTextures.h"
#include "raytracer/TriangleBvh.h"

namespace kvrender {

void MergeObjectTransforms(SceneObject& obj) {
  // CSG operands are handled first, then the object's own list and its texture's list, each merged
  // before PrepareRotations sees it.
  if (auto* node = std::get_if<CsgNode>(&obj.shape)) {
    if (node->left) MergeObjectTransforms(*node->left);
    if (node->right) MergeObjectTransforms(*node->right);
  }
  MergeTransformSteps(obj.transform);
  MergeTransformSteps(obj.texture.transform);
  PrepareRotations(obj.transform);
  PrepareRotations(obj.texture.transform);
}

void MakeTriangleListBounds(SceneObject& obj) {
  const auto& list = std::get<TriangleListShape>(obj.shape);
  BoxShape box;
  // The box starts inside out, so the first corner sets both ends; an empty list keeps lo above
  // hi. The box is built in the list's own frame.
  VectorSet(box.lo, 50000, 50000, 50000);
  VectorSet(box.hi, -50000, -50000, -50000);
  for (const SceneTriangle& t : list.triangles) {
    Vector3D c[3];
    TriangleCorners(t, c);
    for (const Vector3D& v : c) {
      if (v.x < box.lo.x) box.lo.x = v.x;
      if (v.x > box.hi.x) box.hi.x = v.x;
      if (v.y < box.lo.y) box.lo.y = v.y;
      if (v.y > box.hi.y) box.hi.y = v.y;
      if (v.z < box.lo.z) box.lo.z = v.z;
      if (v.z > box.hi.z) box.hi.z = v.z;
    }
  }
  obj.boundingKind = kBoundBox;
  obj.boundingBox = box;
  BoundUnderTransforms(obj, obj.transform);
}

void MakeAutomaticBounds(RenderScene& scene) {
  for (size_t i = 0; i < scene.objects.size(); ++i) {
    SceneObject& obj = *scene.objects[i];
    // Only top-level triangle lists without bounds of their own get one; lists inside CSG are left
    // alone.
    if (obj.kind == kTriangleList && obj.boundingKind == kBoundNone) MakeTriangleListBounds(obj);
  }
}

namespace {
void DropUnused(SceneObject& obj) {
  // A CSG node keeps its own texture transform; only its operands are checked.
  if (auto* node = std::get_if<CsgNode>(&obj.shape)) {
    if (node->left) DropUnused(*node->left);
    if (node->right) DropUnused(*node->right);
    return;
  }
  // With no pattern and no picture, the texture transform has nothing to move.
  if (obj.texture.pattern == kPatNone && obj.texture.hasImage == 0) ClearTransformList(obj.texture.transform);
}
}  // namespace

void DropUnusedTextureTransforms(RenderScene& scene) {
  for (size_t i = 0; i < scene.objects.size(); ++i) DropUnused(*scene.objects[i]);
}

namespace {

// A triangle or a CSG operand is about a microsecond of preparation; below
// this many a thread, waking the others costs more than they take over.
constexpr size_t kPreparedPiecesPerThread = 2048;

size_t PreparedPieces(const SceneObject& obj) {
  // A triangle list counts its triangles, and any other object counts 1 plus its operands: a CSG
  // of a sphere and a 5000-triangle list is 5002.
  if (const auto* list = std::get_if<TriangleListShape>(&obj.shape)) return list->triangles.size();
  size_t pieces = 1;
  if (const auto* node = std::get_if<CsgNode>(&obj.shape)) {
    if (node->left) pieces += PreparedPieces(*node->left);
    if (node->right) pieces += PreparedPieces(*node->right);
  }
  return pieces;
}

}  // namespace

void BuildAcceleration(RenderScene& scene) {
  // Cleared first, so a scene prepared without acceleration keeps no stale hierarchy.
  scene.objectBvh.reset();
  // Objects are prepared independently of each other.
  const size_t n = scene.objects.size();
  size_t pieces = 0;
  for (size_t i = 0; i < n; ++i) pieces += PreparedPieces(*scene.objects[i]);
  kvbase::ParallelFor(
      n,
      [&](size_t i) {
        SceneObject& obj = *scene.objects[i];
        if (auto* list = std::get_if<TriangleListShape>(&obj.shape); list && scene.accelerate)
          list->bvh = TriangleBvh::Build(*list);
        // Runs even without acceleration, and is told which case applies.
        PrepareCsgOperands(obj, scene.accelerate);
      },
      std::min(JobThreads(scene, n), 1 + pieces / kPreparedPiecesPerThread));
  if (!scene.accelerate) return;
  scene.objectBvh = ObjectBvh::Build(scene);
}

bool RandomStreamShapesPicture(const RenderScene& scene) {
  // Area lights draw three numbers a sample; a ray left out would shift
  // every later number, which matters once they jitter a position.
  for (size_t i = 0; i < scene.lights.size(); ++i) {
    const SceneLight& light = *scene.lights[i];
    // Only soft lights that are not global and have some jitter to apply count.
    if (light.softness > 0 && !light.global && (light.jitter != 0 || scene.settings.antiAliasJitter != 0))
      return true;
  }
  return false;
}

void PrepareScene(RenderScene& scene) {
  for (size_t i = 0; i < scene.objects.size(); ++i) MergeObjectTransforms(*scene.objects[i]);
  for (size_t i = 0; i < scene.images.size(); ++i)
    if (TextureImage* img = scene.images[i]) {
      MergeTransformSteps(img->transform);
      PrepareRotations(img->transform);
    }
  MakeAutomaticBounds(scene);
  DropUnusedTextureTransforms(scene);
  if (scene.settings.needsNoise && scene.settings.renderMethod != kMethodQuickScan) PrepareNoise();
  BuildAcceleration(scene);
  // Fixed, so each render of a scene draws the same numbers.
  scene.trace.randomState = 9761532;
  scene.contributionBailout = RandomStreamShapesPicture(scene) ? 0 : kContributionBailout;
  scene.trace.raysTraced = 0;
  // One slot per light per depth, all -1 to mark that none is recorded yet.
  scene.trace.lastBlockers.assign(scene.lights.size() * kBlockerDepths, -1);
}

void FreeScene(RenderScene& scene) {
  scene.objectBvh.reset();
  scene.objects.clear();
  scene.lights.clear();
  scene.images.clear();
}

}  // namespace kvrender
