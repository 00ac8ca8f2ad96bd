/*
 * Turns each mesh into a MeshOrganizer holding its trimmed name and the colour of face 0, or the
 * ambient colour for the bounding box. The texture is face 0's, when its plain file name passes
 * the usablePicture check; otherwise the white picture is used. Each face with at least three
 * corners becomes one triangle, or two when it has four or more. The corners are turned in the x-z
 * plane, moved by the offset and added through MeshOrganizer::Add, with texture coordinates only
 * for textured meshes. Triangles dropped for values that are not finite are counted in notFinite_.
 */
#include "controls/render_export/RenderSceneWalk.h"

#include <cmath>

#include "controls/render_export/FixedNumbers.h"
#include "controls/render_export/RenderSceneText.h"
#include "controls/services/Mod_Global.h"
#include "platform/rm/Direct3DRMFace.h"
#include "platform/rm/Direct3DRMTexture.h"

namespace kevor {

namespace {

std::string Trimmed(std::string s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  // Only blanks are trimmed; a text of nothing but blanks gives an empty result.
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

struct Corner {
  rm::D3DVECTOR p;
  float u = 0, v = 0;
};

}  // namespace

std::string PlainPictureName(const std::string& textureName) {
  std::string name = Mod_Global::PathFileName(Trimmed(Mod_Global::StripNull(textureName)));
  // This catches the empty name as well as "." and "..".
  if (name.find_first_not_of('.') == std::string::npos) return {};
  for (unsigned char ch : name)
    if (ch < 0x20 || ch == 0x7F || ch == ':' || ch == '/' || ch == '\\') return {};
  return name;
}

RenderSceneWalk::RenderSceneWalk(std::function<bool(const std::string&)> usablePicture, rm::D3DCOLOR ambient)
    : usablePicture_(std::move(usablePicture)), ambient_(ambient) {}

void RenderSceneWalk::AddMesh(rm::Direct3DRMMeshBuilder& mesh, double angle, const rm::D3DVECTOR& offset) {
  MeshOrganizer& o = organizers_.emplace_back();
  std::string name;
  mesh.GetName(name);
  // At most 255 characters of the name are kept before trimming.
  o.SetFrameName(Trimmed(Mod_Global::StripNull(name.substr(0, std::min<size_t>(name.size(), 255)))));

  std::shared_ptr<rm::Direct3DRMFace> face0;
  mesh.GetFace(0, face0);
  // The bounding box takes the walk's ambient colour; a mesh with no face 0 gets colour 0.
  o.SetColor(static_cast<int32_t>(o.FrameName() == kBoundingBoxName ? ambient_ : (face0 ? face0->GetColor() : 0)));
  bool textured = false;
  std::string picture = kWhitePictureName;
  std::shared_ptr<rm::Direct3DRMTexture> texture;
  if (face0 && rm::SUCCEEDED(face0->GetTexture(texture)) && texture) {
    std::string textureName;
    texture->GetName(textureName);
    const std::string file = PlainPictureName(textureName.substr(0, std::min<size_t>(textureName.size(), 255)));
    // An empty file name, or no check to call, keeps the white picture and leaves the mesh
    // untextured.
    if (!file.empty() && usablePicture_ && usablePicture_(file)) {
      picture = file;
      textured = true;
    }
  }
  o.SetTexture(picture);

  const uint32_t faces = mesh.GetFaceCount();
  // Quads give two triangles; corners of a few digits about 24 bytes each.
  o.Mesh().Reserve(size_t{faces} * 2, size_t{faces} * 2 * 80, textured ? size_t{faces} * 2 * 48 : 0);
  for (uint32_t k = 0; k < faces; ++k) {
    std::shared_ptr<rm::Direct3DRMFace> face;
    // A face that cannot be read, or has fewer than three corners, adds nothing and is not
    // counted.
    if (rm::FAILED(mesh.GetFace(k, face)) || !face) continue;
    const uint32_t count = face->GetVertexCount();
    if (count < 3) continue;
    Corner c[4];
    // Corners past the fourth are not read.
    const uint32_t used = std::min<uint32_t>(count, 4);
    bool finite = true;
    for (uint32_t i = 0; i < used; ++i) {
      rm::D3DVECTOR normal;
      face->GetVertex(i, c[i].p, normal);
      // The turn is in the ground plane, x and z, and comes before the move by offset.
      if (angle != 0) RotatePoint(c[i].p.x, c[i].p.z, angle);
      c[i].p.x += offset.x;
      c[i].p.y += offset.y;
      c[i].p.z += offset.z;
      if (textured) {
        face->GetTextureCoordinates(i, c[i].u, c[i].v);
        // Only texture coordinates are checked here; corner positions are checked by
        // MeshOrganizer::Add.
        finite = finite && std::isfinite(c[i].u) && std::isfinite(c[i].v);
      }
    }
    rm::D3DVECTOR normal;
    face->GetNormal(normal);
    auto triangle = [&](const Corner& a, const Corner& b, const Corner& d) {
      // coords_ is reused for each triangle, so its capacity carries over from one to the next.
      coords_.clear();
      if (textured) {
        for (const Corner* q : {&a, &b, &d}) {
          if (q != &a) coords_ += "  ";
          AppendFixed(coords_, q->u, 3);
          coords_ += ' ';
          AppendFixed(coords_, q->v, 3);
        }
      }
      // Degenerate triangles are dropped without being counted.
      if (o.Add(normal, a.p, b.p, d.p, coords_) == MeshOrganizer::Added::NotFinite) ++notFinite_;
    };
    if (!finite) {
      // Both triangles that a four-corner face would give are counted.
      notFinite_ += used >= 4 ? 2 : 1;
      continue;
    }
    triangle(c[0], c[1], c[2]);
    if (used >= 4) triangle(c[0], c[2], c[3]);
  }
}

}  // namespace kevor
