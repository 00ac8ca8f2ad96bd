/*
 * Computes face normals and merges one geometry into another, shifting the indices of the appended
 * faces. The copying Append builds all transformed positions and normals before changing anything,
 * and each Append checks its positions for finiteness first, so a failure leaves the target as it
 * was.
 */
#include "platform/rm/MeshGeometry.h"

namespace rm {

Vec3 MeshGeometry::FaceNormal(const FaceData& face) const {
  Vec3 n;
  const size_t count = face.corners.size();
  // Each edge from a to b adds its share; the sum also works for polygons that are only nearly
  // planar.
  for (size_t i = 0; i < count; ++i) {
    const Vec3 a(vertices[face.corners[i].vertex]);
    const Vec3 b(vertices[face.corners[(i + 1) % count].vertex]);
    n.x += (a.y - b.y) * (a.z + b.z);
    n.y += (a.z - b.z) * (a.x + b.x);
    n.z += (a.x - b.x) * (a.y + b.y);
  }
  // Newell's sum; for a triangle it equals (v1 - v0) x (v2 - v0), which in
  // left-handed axes points at the viewer who sees the corners clockwise.
  return Normalized(n).value_or(Vec3{});
}

bool MeshGeometry::Append(MeshGeometry&& src, const Matrix4* transform) {
  // When there is anything to merge with, or a transform to apply, the copying overload does the
  // work.
  if (transform || !vertices.empty() || !texCoords.empty() || !vertexColors.empty() || !normals.empty() ||
      !faces.empty())
    return Append(src, transform);
  // Checked before the move, so a rejected src is left untouched.
  for (const D3DVECTOR& v : src.vertices)
    if (!IsFinite(Vec3(v))) return false;
  *this = std::move(src);
  return true;
}

bool MeshGeometry::Append(const MeshGeometry& src, const Matrix4* transform) {
  std::vector<D3DVECTOR> newVertices;
  std::vector<D3DVECTOR> newNormals;
  newVertices.reserve(src.vertices.size());
  newNormals.reserve(src.normals.size());
  std::optional<Matrix4> normalMatrix;
  if (transform) normalMatrix = transform->NormalMatrix();
  for (const D3DVECTOR& v : src.vertices) {
    const Vec3 p = transform ? transform->TransformPoint(Vec3(v)) : Vec3(v);
    const D3DVECTOR out = p.ToD3D();
    if (!IsFinite(Vec3(out))) return false;
    newVertices.push_back(out);
  }
  for (const D3DVECTOR& n : src.normals) {
    Vec3 out(n);
    // With a transform but no normal matrix, the normals become zero instead of being carried
    // through unchanged.
    if (transform) out = normalMatrix ? Normalized(normalMatrix->TransformVector(out)).value_or(Vec3{}) : Vec3{};
    newNormals.push_back(out.ToD3D());
  }

  // Bases are taken before the inserts; appended corner indices are shifted by them, so src vertex
  // 2 on a target of 10 vertices becomes 12.
  const uint32_t vertexBase = static_cast<uint32_t>(vertices.size());
  const int32_t normalBase = static_cast<int32_t>(normals.size());
  // Colours stay one per vertex: existing vertices get 0 (no colour) when src brings colours
  // first, and new ones get 0 when src has none.
  if (!src.vertexColors.empty() && vertexColors.empty()) vertexColors.assign(vertices.size(), 0);
  vertices.insert(vertices.end(), newVertices.begin(), newVertices.end());
  texCoords.insert(texCoords.end(), src.texCoords.begin(), src.texCoords.end());
  if (!vertexColors.empty()) {
    if (src.vertexColors.empty())
      vertexColors.resize(vertices.size(), 0);
    else
      vertexColors.insert(vertexColors.end(), src.vertexColors.begin(), src.vertexColors.end());
  }
  normals.insert(normals.end(), newNormals.begin(), newNormals.end());
  faces.reserve(faces.size() + src.faces.size());
  for (const FaceData& f : src.faces) {
    FaceData copy = f;
    for (D3DRMFACECORNER& c : copy.corners) {
      c.vertex += vertexBase;
      // A negative normal index means the corner has no normal, and it stays as it is.
      if (c.normal >= 0) c.normal += normalBase;
    }
    faces.push_back(std::move(copy));
  }
  return true;
}

}  // namespace rm
