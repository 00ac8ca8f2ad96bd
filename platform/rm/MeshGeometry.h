// The contents of a mesh builder: vertices with their texture coordinates,
// normals, and faces made of (vertex, normal) corners, each face with its
// colour, texture and material. Faces are convex polygons drawn and picked
// as fans from their first corner.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/rm/RmMath.h"
#include "platform/rm/RmTypes.h"

namespace rm {

class Direct3DRMTexture;
class Direct3DRMMaterial;

struct FaceData {
  std::vector<D3DRMFACECORNER> corners;
  D3DCOLOR color = 0xFFFFFFFFu;
  std::shared_ptr<Direct3DRMTexture> texture;
  std::shared_ptr<Direct3DRMMaterial> material;

  bool Transparent() const { return (color >> 24) < 0xFF; }
};

struct MeshGeometry {
  std::vector<D3DVECTOR> vertices;
  std::vector<std::array<D3DVALUE, 2>> texCoords;  // one (u, v) per vertex
  std::vector<D3DCOLOR> vertexColors;              // empty, or one per vertex; alpha 0 = none
  std::vector<D3DVECTOR> normals;
  std::vector<FaceData> faces;

  void Clear() { *this = MeshGeometry{}; }
  // The polygon's normal (Newell), facing the viewer that sees its corners
  // clockwise; zero for a degenerate face.
  Vec3 FaceNormal(const FaceData& face) const;
  // Appends src, its positions carried through transform (normals through its
  // normal matrix and renormalised). False, and nothing appended, when a
  // result is not finite.
  bool Append(const MeshGeometry& src, const Matrix4* transform);
  // The same; into an empty geometry without a transform, src is taken over
  // as it is.
  bool Append(MeshGeometry&& src, const Matrix4* transform);
};

}  // namespace rm
