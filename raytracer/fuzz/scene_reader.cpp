// Scene files from outside: read, prepare and render a few pixels of
// whatever the reader accepted.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "raytracer/RenderLoop.h"
#include "raytracer/SceneReader.h"
#include "raytracer/ScenePrep.h"

using namespace kvrender;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RenderScene scene;
  SceneFile f;
  f.openMemory(std::string_view(reinterpret_cast<const char*>(data), size));
  int ok = ReadSceneFrom(scene, f);
  if (ok) {
    // Keep the run short: a few pixels, shallow recursion, few soft samples.
    RenderSettings& s = scene.settings;
    s.width = s.width > 4 ? 4 : s.width;
    s.height = s.height > 3 ? 3 : s.height;
    s.recursionDepth = s.recursionDepth > 3 ? 3 : s.recursionDepth;
    s.antiAliasRecursion = s.antiAliasRecursion > 2 ? 2 : s.antiAliasRecursion;
    for (size_t i = 0; i < scene.lights.size(); ++i)
      if (scene.lights[i]->softness > 2) scene.lights[i]->softness = 2;
    PrepareScene(scene);
    RenderLoop loop;
    loop.RenderImage(scene, nullptr, RowHook{});
  }
  FreeScene(scene);
  return 0;
}
