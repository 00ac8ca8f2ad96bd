// Everything one renderer control holds for its jobs: the settings and
// camera that survive between jobs, the scene lists of the current job and
// the job's pseudo-random state.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "raytracer/SceneModel.h"

namespace kvrender {

class ObjectBvh;

// A ray's largest share in any channel below which it is not traced: its
// colour (0 to 1) can then move the output by less than one level of 255.
inline constexpr double kContributionBailout = 1.0 / 255;
// Trace depths with their own last blocker per light; deeper rays share.
inline constexpr size_t kBlockerDepths = 8;

// What tracing changes as it goes. Every rendering thread has its own, so
// that the scene itself is only read while rows are rendered.
struct TraceState {
  uint32_t randomState = 0;
  // Rays traced for the current camera sample (see TraceRay).
  int64_t raysThisSample = 0;
  // Rays traced, camera rays included.
  int64_t raysTraced = 0;
  // The opaque object that last blocked a light, per light and trace depth
  // (-1 for none): tried first by the next shadow ray there.
  std::vector<int32_t> lastBlockers;
  // The transparent objects along one shadow ray, kept for its capacity.
  std::vector<int32_t> shadowScratch;
};

struct RenderScene {
  RenderScene();
  ~RenderScene();
  RenderScene(const RenderScene&) = delete;
  RenderScene& operator=(const RenderScene&) = delete;

  RenderSettings settings;
  SceneCamera camera;
  SceneList<SceneObject> objects{10000, 10000};
  SceneList<SceneLight> lights{100, 100};
  SceneList<TextureImage> images{10000, 10000};
  // The job's own: the generator's state as prepared, and the rays traced
  // since then by every thread of the job.
  TraceState trace;
  // A reflected or transmitted ray whose share of the picture stays below
  // this in every channel is not traced (0 traces every ray).
  double contributionBailout = 0;

  // Bounding hierarchies over the objects and inside triangle lists. They
  // only skip work: the nearest hit, its tie rule and every pixel stay the
  // same as with the plain search, which tests can force.
  bool accelerate = true;
  std::unique_ptr<ObjectBvh> objectBvh;

  // Threads that build the hierarchies and render (0: every core the
  // process may use). The picture is the same whatever the number.
  size_t threads = 0;
};

// The threads a job of the scene uses, at most `work` (at least 1).
size_t JobThreads(const RenderScene& scene, size_t work);

// The renderer's one pseudo-random generator: the next state, (12345 -
// 1043968403 * state) mod 2^31, the same as the classic 1103515245 * state
// + 12345 in the low 31 bits.
inline void AdvanceRandom(TraceState& state) {
  state.randomState = (1103515245u * state.randomState + 12345u) & 0x7FFFFFFFu;
}
// The next value, from about -1 to 1.
inline double Random(TraceState& state) {
  AdvanceRandom(state);
  return 1.0 - static_cast<double>(state.randomState) / 1073741823.0;
}

}  // namespace kvrender
