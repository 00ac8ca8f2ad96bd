// A generated furnished house for the renderer benchmark: walls and floor,
// a few hundred pieces of furniture (finely divided boxes and spheres), 40
// textures and 20 transparent window panes, built as retained-mode frames and
// mesh builders.
#pragma once

#include <memory>
#include <vector>

#include "platform/rm/Direct3DRM.h"
#include "platform/rm/Direct3DRMFrame.h"
#include "platform/rm/Direct3DRMMeshBuilder.h"

namespace bench {

struct HouseScene {
  std::shared_ptr<rm::Direct3DRMFrame> scene;   // root: background, lights
  std::shared_ptr<rm::Direct3DRMFrame> camera;  // inside the house, looking across it
  // Every mesh with the frame that shows it, in drawing order.
  std::vector<std::pair<std::shared_ptr<rm::Direct3DRMFrame>, std::shared_ptr<rm::Direct3DRMMeshBuilder>>> meshes;
  size_t triangles = 0;
  size_t textures = 0;
  size_t transparentFaces = 0;
};

HouseScene BuildHouse(rm::Direct3DRM& d3drm);

// Every mesh under `frame` with the frame that shows it, appended to `out`
// (with its triangle count): what a raw peer draws of a scene the 3D control built.
void CollectMeshes(const std::shared_ptr<rm::Direct3DRMFrame>& frame, HouseScene& out);

double Median(std::vector<double> v);

}  // namespace bench
