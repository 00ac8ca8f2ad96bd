// Picking on the CPU: a ray against every mesh of a scene, tested first
// against the mesh's world bounds and then through its hierarchy. Only faces
// that would be drawn are hit: front faces, between the front and back planes.
#pragma once

#include <vector>

#include "platform/rm/Direct3DRMPickedArray.h"
#include "platform/rm/SceneWalk.h"

namespace rm {

struct PickRay {
  Vec3 origin;
  Vec3 direction;        // scaled so that t is the depth in front of the camera
  double tMin = 0, tMax = 0;
  bool cameraMirrored = false;  // the camera's transform swaps the sides of faces
};

// One entry per mesh instance hit, nearest first.
std::vector<Direct3DRMPickedArray::Entry> PickScene(const SceneContents& scene, const PickRay& ray);

}  // namespace rm
