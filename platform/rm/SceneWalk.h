// What a frame tree holds for one render or pick: every mesh-builder visual
// with its world transform and frame, and the lights it carries. Subtrees
// whose transforms are no longer finite are left out.
#pragma once

#include <memory>
#include <vector>

#include "platform/rm/RmMath.h"

namespace rm {

class Direct3DRMFrame;
class Direct3DRMMeshBuilder;

struct SceneMesh {
  std::shared_ptr<Direct3DRMMeshBuilder> mesh;
  const Direct3DRMFrame* frame = nullptr;
  Matrix4 world;
};

struct SceneLight {
  Vec3 direction;  // the way the light travels, in world coordinates, unit length
  Vec3 color;      // channels 0..1
};

struct SceneContents {
  std::vector<SceneMesh> meshes;
  Vec3 ambient;  // sum of the ambient lights
  std::vector<SceneLight> directional;
};

// Walks start and its descendants; start's own ancestors place it in the world.
SceneContents WalkScene(const Direct3DRMFrame& start);

}  // namespace rm
