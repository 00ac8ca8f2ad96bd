#include "raytracer/RenderScene.h"

#include <algorithm>

#include "platform/base/ParallelFor.h"
#include "raytracer/ObjectBvh.h"

namespace kvrender {

RenderScene::RenderScene() { SetDefaults(settings, camera); }
RenderScene::~RenderScene() = default;

size_t JobThreads(const RenderScene& scene, size_t work) {
  return std::clamp<size_t>(scene.threads ? scene.threads : kvbase::UsableCores(), 1, std::max<size_t>(work, 1));
}

double Random(TraceState& state) {
  // (12345 - 1043968403 * state) mod 2^31, the same as the classic
  // 1103515245 * state + 12345 in the low 31 bits.
  state.randomState = (1103515245u * state.randomState + 12345u) & 0x7FFFFFFFu;
  return 1.0 - static_cast<double>(state.randomState) / 1073741823.0;
}

}  // namespace kvrender
