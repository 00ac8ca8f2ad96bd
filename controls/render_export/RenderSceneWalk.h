// The walk of the view's meshes into triangle groups: every face as one or
// two triangles (corners 0 1 2 and 0 2 3), turned and moved as its placed
// object stands, with the colour and texture of face 0 for the whole mesh.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "controls/render_export/MeshOrganizer.h"
#include "platform/rm/Direct3DRMMeshBuilder.h"

namespace kevor {

class RenderSceneWalk {
 public:
  // usablePicture: whether a texture's file name names a non-empty picture
  // in the working folder; ambient: the colour of the landscape box meshes.
  RenderSceneWalk(std::function<bool(const std::string& fileName)> usablePicture, rm::D3DCOLOR ambient);

  // Appends one organizer for the mesh. angle 0 leaves the corners unturned.
  void AddMesh(rm::Direct3DRMMeshBuilder& mesh, double angle, const rm::D3DVECTOR& offset);

  const std::vector<MeshOrganizer>& Organizers() const { return organizers_; }
  // Triangles left out because a corner or texture coordinate was not finite.
  int32_t NotFinite() const { return notFinite_; }

 private:
  std::function<bool(const std::string&)> usablePicture_;
  rm::D3DCOLOR ambient_;
  std::vector<MeshOrganizer> organizers_;
  int32_t notFinite_ = 0;
  std::string coords_;  // the texture coordinates of the triangle being added
};

// The file part of a texture's name when it is a plain file name ("a.bmp"):
// empty for names with control characters, ":" or nothing but dots.
std::string PlainPictureName(const std::string& textureName);

}  // namespace kevor
