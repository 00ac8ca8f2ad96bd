/*
 * Gives a new scene its default settings and camera, and picks how many threads a job of the scene
 * runs on.
 */
#include "raytracer/RenderScene.h"

#include <algorithm>

#include "platform/base/ParallelFor.h"
#include "raytracer/ObjectBvh.h"

namespace kvrender {

RenderScene::RenderScene() { SetDefaults(settings, camera); }
RenderScene::~RenderScene() = default;

size_t JobThreads(const RenderScene& scene, size_t work) {
  // Zero threads means every usable core, held between 1 and the work: 16 cores with work 3 gives
  // 3, and work 0 still gives 1.
  return std::clamp<size_t>(scene.threads ? scene.threads : kvbase::UsableCores(), 1, std::max<size_t>(work, 1));
}

}  // namespace kvrender
