/*
 * Flattens a frame tree for drawing, using an explicit stack instead of recursion and carrying
 * each frame's world matrix down with it. Mesh-builder visuals that have faces are collected per
 * frame. Ambient light colours are summed. Every other light whose frame z axis can be normalized
 * becomes a direction along that axis.
 */
#include "platform/rm/SceneWalk.h"

#include "platform/rm/Direct3DRMFrame.h"
#include "platform/rm/Direct3DRMLight.h"
#include "platform/rm/Direct3DRMMeshBuilder.h"

namespace rm {

namespace {
Vec3 Channels(D3DCOLOR c) {
  return {((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0};
}
}  // namespace

SceneContents WalkScene(const Direct3DRMFrame& start) {
  SceneContents out;
  std::vector<std::pair<const Direct3DRMFrame*, Matrix4>> pending{{&start, start.WorldMatrix()}};
  while (!pending.empty()) {
    const auto [frame, world] = pending.back();
    pending.pop_back();
    // Skipping here drops the whole subtree, because this frame's children are never pushed.
    if (!world.IsFinite()) continue;
    for (const auto& visual : frame->Visuals()) {
      auto mesh = std::dynamic_pointer_cast<Direct3DRMMeshBuilder>(visual);
      if (mesh && mesh->GetFaceCount() > 0) out.meshes.push_back({std::move(mesh), frame, world});
    }
    for (const auto& light : frame->Lights()) {
      if (light->GetType() == D3DRMLIGHT_AMBIENT) {
        out.ambient = out.ambient + Channels(light->GetColor());
      } else if (const auto dir = Normalized(world.Row(2))) {
        out.directional.push_back({*dir, Channels(light->GetColor())});
      }
    }
    // Pushing children in reverse makes them pop in list order. A child's world matrix is its
    // local matrix followed by the parent's world matrix.
    for (auto it = frame->Children().rbegin(); it != frame->Children().rend(); ++it)
      pending.emplace_back(it->get(), (*it)->LocalMatrix() * world);
  }
  return out;
}

}  // namespace rm
