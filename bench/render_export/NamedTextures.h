// Texture names on the bench house as the project reader leaves them: plain
// file names, TEX0.BMP on.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "../rm/HouseScene.h"
#include "platform/rm/Direct3DRMFace.h"
#include "platform/rm/Direct3DRMTexture.h"

namespace bench {

// Names every texture of the house's meshes that has no name yet and tells
// `named` each new name.
inline void NameTextures(const HouseScene& house, const std::function<void(const std::string&)>& named = {}) {
  int count = 0;
  for (const auto& [frame, mesh] : house.meshes) {
    std::shared_ptr<rm::Direct3DRMFace> face0;
    std::shared_ptr<rm::Direct3DRMTexture> texture;
    if (rm::SUCCEEDED(mesh->GetFace(0, face0)) && face0 && rm::SUCCEEDED(face0->GetTexture(texture)) && texture &&
        texture->GetName().empty()) {
      texture->SetName("TEX" + std::to_string(count++) + ".BMP");
      if (named) named(texture->GetName());
    }
  }
}

}  // namespace bench
