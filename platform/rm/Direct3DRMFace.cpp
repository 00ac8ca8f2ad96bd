/*
 * Edits and reads one face of a mesh builder through a weak reference and an index. Every call
 * starts with Lock, which yields the builder and a pointer to its FaceData only while the builder
 * lives and the index is in range. Geometry edits then call TouchGeometry on the builder. Colour,
 * texture and material edits call TouchAppearance.
 */
#include "platform/rm/Direct3DRMFace.h"

#include "platform/rm/Color.h"
#include "platform/rm/Direct3DRMMeshBuilder.h"

namespace rm {

Direct3DRMFace::Direct3DRMFace(std::weak_ptr<Direct3DRMMeshBuilder> mesh, uint32_t index)
    : mesh_(std::move(mesh)), index_(index) {}

std::pair<std::shared_ptr<Direct3DRMMeshBuilder>, FaceData*> Direct3DRMFace::Lock() const {
  auto mesh = mesh_.lock();
  // A face index past the end of the builder's face list counts as gone, like an expired builder.
  if (!mesh || index_ >= mesh->geo_.faces.size()) return {nullptr, nullptr};
  FaceData* face = &mesh->geo_.faces[index_];
  return {std::move(mesh), face};
}

HRESULT Direct3DRMFace::AddVertex(D3DVALUE x, D3DVALUE y, D3DVALUE z) {
  auto [mesh, face] = Lock();
  if (!face) return D3DRMERR_BADOBJECT;
  const int32_t v = mesh->AddVertex(x, y, z);
  // A negative result means the builder added no vertex, and the face is left unchanged.
  if (v < 0) return D3DRMERR_BADVALUE;
  // The face is reached again by index, not through the pointer from Lock, because the builder's
  // AddVertex ran in between.
  mesh->geo_.faces[index_].corners.push_back({static_cast<uint32_t>(v), -1});
  mesh->TouchGeometry();
  return D3DRM_OK;
}

HRESULT Direct3DRMFace::AddVertexAndNormalIndexed(uint32_t vertex, uint32_t normal) {
  auto [mesh, face] = Lock();
  if (!face) return D3DRMERR_BADOBJECT;
  // Normal indices above INT32_MAX cannot be stored in the corner's signed field, where -1 means
  // no normal.
  if (normal > uint32_t{INT32_MAX}) return D3DRMERR_BADVALUE;
  const D3DRMFACECORNER corner{vertex, static_cast<int32_t>(normal)};
  // Whether the indices are valid is left to the builder's ValidCorner; a rejected corner is not
  // appended.
  if (!mesh->ValidCorner(corner)) return D3DRMERR_BADVALUE;
  face->corners.push_back(corner);
  mesh->TouchGeometry();
  return D3DRM_OK;
}

uint32_t Direct3DRMFace::GetVertexCount() const {
  const auto [mesh, face] = Lock();
  return face ? static_cast<uint32_t>(face->corners.size()) : 0;
}

HRESULT Direct3DRMFace::GetVertex(uint32_t corner, D3DVECTOR& position, D3DVECTOR& normal) const {
  const auto [mesh, face] = Lock();
  if (!face) return D3DRMERR_BADOBJECT;
  if (corner >= face->corners.size()) return D3DRMERR_BADVALUE;
  const D3DRMFACECORNER& c = face->corners[corner];
  const MeshGeometry& g = mesh->Geometry();
  position = g.vertices[c.vertex];
  // A corner stored with normal -1 reports the face normal computed from the geometry instead.
  normal = c.normal >= 0 ? g.normals[size_t(c.normal)] : g.FaceNormal(*face).ToD3D();
  return D3DRM_OK;
}

int32_t Direct3DRMFace::GetVertexIndex(uint32_t corner) const {
  const auto [mesh, face] = Lock();
  if (!face || corner >= face->corners.size()) return -1;
  return static_cast<int32_t>(face->corners[corner].vertex);
}

HRESULT Direct3DRMFace::GetTextureCoordinates(uint32_t corner, D3DVALUE& u, D3DVALUE& v) const {
  const auto [mesh, face] = Lock();
  if (!face) return D3DRMERR_BADOBJECT;
  if (corner >= face->corners.size()) return D3DRMERR_BADVALUE;
  // Texture coordinates are looked up by vertex index alone, so corners of different faces that
  // share a vertex report the same u and v.
  return mesh->GetTextureCoordinates(face->corners[corner].vertex, u, v);
}

HRESULT Direct3DRMFace::GetNormal(D3DVECTOR& out) const {
  const auto [mesh, face] = Lock();
  if (!face) return D3DRMERR_BADOBJECT;
  out = mesh->Geometry().FaceNormal(*face).ToD3D();
  return D3DRM_OK;
}

HRESULT Direct3DRMFace::SetColor(D3DCOLOR color) {
  auto [mesh, face] = Lock();
  if (!face) return D3DRMERR_BADOBJECT;
  face->color = color;
  // Appearance changes go through TouchAppearance rather than TouchGeometry, since the corners are
  // not changed.
  mesh->TouchAppearance();
  return D3DRM_OK;
}

HRESULT Direct3DRMFace::SetColorRGB(D3DVALUE red, D3DVALUE green, D3DVALUE blue) {
  return SetColor(D3DRMCreateColorRGB(red, green, blue));
}

D3DCOLOR Direct3DRMFace::GetColor() const {
  const auto [mesh, face] = Lock();
  return face ? face->color : 0;
}

HRESULT Direct3DRMFace::SetTexture(const std::shared_ptr<Direct3DRMTexture>& texture) {
  auto [mesh, face] = Lock();
  if (!face) return D3DRMERR_BADOBJECT;
  face->texture = texture;
  mesh->TouchAppearance();
  return D3DRM_OK;
}

HRESULT Direct3DRMFace::GetTexture(std::shared_ptr<Direct3DRMTexture>& out) const {
  const auto [mesh, face] = Lock();
  if (!face) return D3DRMERR_BADOBJECT;
  out = face->texture;
  return D3DRM_OK;
}

HRESULT Direct3DRMFace::SetMaterial(const std::shared_ptr<Direct3DRMMaterial>& material) {
  auto [mesh, face] = Lock();
  if (!face) return D3DRMERR_BADOBJECT;
  face->material = material;
  mesh->TouchAppearance();
  return D3DRM_OK;
}

HRESULT Direct3DRMFace::GetMaterial(std::shared_ptr<Direct3DRMMaterial>& out) const {
  const auto [mesh, face] = Lock();
  if (!face) return D3DRMERR_BADOBJECT;
  out = face->material;
  return D3DRM_OK;
}

}  // namespace rm
