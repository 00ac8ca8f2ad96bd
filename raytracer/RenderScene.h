// Everything one renderer control holds for its jobs: the settings and
// camera that survive between jobs, the scene lists of the current job and
// the job's pseudo-random state.
#pragma once

#include <cstdint>
#include <memory>

#include "raytracer/SceneModel.h"

namespace kvrender {

class ObjectBvh;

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
  uint32_t randomState = 0;
  // Rays traced for the current camera sample (see TraceRay).
  int64_t raysThisSample = 0;

  // Bounding hierarchies over the objects and inside triangle lists. They
  // only skip work: the nearest hit, its tie rule and every pixel stay the
  // same as with the plain search, which tests can force.
  bool accelerate = true;
  std::unique_ptr<ObjectBvh> objectBvh;
};

// The renderer's one pseudo-random generator: a value from about -1 to 1.
double Random(RenderScene& scene);

}  // namespace kvrender
