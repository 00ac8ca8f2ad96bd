// One exported mesh: its name, material colour, texture file and triangles.
// Corners are formatted when a triangle is added, so writing the scene only
// joins prepared texts; a triangle whose corners collapse in the text, or
// that holds a value that is not finite, never reaches the list.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "controls/render_export/MeshList.h"
#include "platform/rm/RmTypes.h"

namespace kevor {

class MeshOrganizer {
 public:
  enum class Added { Stored, Degenerate, NotFinite };

  MeshOrganizer() { Clear(); }

  // nNormal is accepted and not used. The corner text is x, z, y of every
  // corner (the scene's axes), two blanks between corners.
  Added Add(const rm::D3DVECTOR& nNormal, const rm::D3DVECTOR& Vec1, const rm::D3DVECTOR& Vec2,
            const rm::D3DVECTOR& Vec3, std::string_view Coords);
  void Clear() { mesh_ = std::make_shared<MeshList>(); }

  int32_t Color() const { return color_; }
  void SetColor(int32_t NewColor) { color_ = NewColor; }
  const std::string& FrameName() const { return frameName_; }
  void SetFrameName(std::string name) { frameName_ = std::move(name); }
  const std::string& Texture() const { return texture_; }
  void SetTexture(std::string name) { texture_ = std::move(name); }
  // Read creates a list when none is held.
  MeshList& Mesh();
  const MeshList& Mesh() const;

 private:
  std::string frameName_;
  int32_t color_ = 0;
  std::string texture_;
  std::shared_ptr<MeshList> mesh_;
};

}  // namespace kevor
