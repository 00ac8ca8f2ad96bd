// A mesh builder: editable geometry that frames show as a visual. Every
// change bumps a revision so that the renderer re-uploads and the picker
// rebuilds only what changed.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "platform/rm/Direct3DRMArray.h"
#include "platform/rm/Direct3DRMObject.h"
#include "platform/rm/MeshGeometry.h"
#include "platform/rm/XFileReader.h"

namespace rm {

class Direct3DRMFace;
class Direct3DRMFrame;
class Direct3DRMMaterial;
class Direct3DRMTexture;
class MeshBvh;
struct SearchPath;

class Direct3DRMMeshBuilder : public Direct3DRMVisual {
 public:
  // searchPath: where Load looks for the textures a .x file names.
  explicit Direct3DRMMeshBuilder(std::shared_ptr<const SearchPath> searchPath);
  ~Direct3DRMMeshBuilder() override;

  // ---- files ----
  // Replaces the contents with the meshes of a .x file (text, binary or
  // compressed), frame transforms baked in, and takes the first mesh's name
  // (or, for an unnamed mesh, its frame's).
  // On failure the builder is unchanged.
  HRESULT Load(const std::string& path);
  HRESULT LoadFromMemory(std::span<const uint8_t> data);
  // The same with the pictures the file names taken from `textures` instead
  // of the search folders.
  HRESULT LoadFromMemory(std::span<const uint8_t> data, const XTextureLookup& textures);
  // Takes what ReadXFile read (on any thread) as LoadFromMemory would.
  HRESULT LoadParsed(XFileMesh&& mesh);

  // ---- vertices and normals: indices from 0, -1 when refused (not finite) ----
  int32_t AddVertex(D3DVALUE x, D3DVALUE y, D3DVALUE z);
  int32_t AddNormal(D3DVALUE x, D3DVALUE y, D3DVALUE z);
  uint32_t GetVertexCount() const { return static_cast<uint32_t>(geo_.vertices.size()); }
  HRESULT GetVertex(uint32_t index, D3DVECTOR& out) const;
  HRESULT SetVertex(uint32_t index, D3DVALUE x, D3DVALUE y, D3DVALUE z);
  uint32_t GetNormalCount() const { return static_cast<uint32_t>(geo_.normals.size()); }
  HRESULT GetNormal(uint32_t index, D3DVECTOR& out) const;
  HRESULT SetNormal(uint32_t index, D3DVALUE x, D3DVALUE y, D3DVALUE z);
  // Per vertex; the sampler repeats, so any value is meaningful.
  HRESULT SetTextureCoordinates(uint32_t vertex, D3DVALUE u, D3DVALUE v);
  HRESULT GetTextureCoordinates(uint32_t vertex, D3DVALUE& u, D3DVALUE& v) const;

  // ---- faces ----
  HRESULT CreateFace(std::shared_ptr<Direct3DRMFace>& out);  // an empty white face, appended
  HRESULT AddFace(std::span<const D3DRMFACECORNER> corners, std::shared_ptr<Direct3DRMFace>* out = nullptr);
  uint32_t GetFaceCount() const { return static_cast<uint32_t>(geo_.faces.size()); }
  HRESULT GetFace(uint32_t index, std::shared_ptr<Direct3DRMFace>& out);
  HRESULT GetFaces(std::shared_ptr<Direct3DRMFaceArray>& out);

  // ---- whole mesh ----
  HRESULT GetBox(D3DRMBOX& out) const;  // D3DRMERR_NOTFOUND when there is no vertex
  HRESULT SetColor(D3DCOLOR color);     // every face
  HRESULT SetColorRGB(D3DVALUE red, D3DVALUE green, D3DVALUE blue);
  HRESULT SetTexture(const std::shared_ptr<Direct3DRMTexture>& texture);  // every face; empty clears
  HRESULT SetMaterial(const std::shared_ptr<Direct3DRMMaterial>& material);
  HRESULT SetPerspective(bool on);  // texturing is always perspective-correct here
  HRESULT Translate(D3DVALUE dx, D3DVALUE dy, D3DVALUE dz);
  HRESULT Scale(D3DVALUE sx, D3DVALUE sy, D3DVALUE sz);
  HRESULT AddMeshBuilder(const std::shared_ptr<Direct3DRMMeshBuilder>& other, uint32_t flags = 0);
  // Adds the visuals of frame and of all its descendants in frame's own
  // coordinates: the children's transforms are baked in, frame's own is not.
  HRESULT AddFrame(const std::shared_ptr<Direct3DRMFrame>& frame);
  HRESULT Empty();

  // ---- for the renderer and the picker ----
  const MeshGeometry& Geometry() const { return geo_; }
  uint64_t Id() const { return id_; }
  uint64_t Revision() const { return revision_; }  // any change
  std::shared_ptr<const MeshBvh> Bvh() const;      // rebuilt after geometry changes

 private:
  friend class Direct3DRMFace;
  void TouchAppearance() { ++revision_; }
  void TouchGeometry();
  bool ValidCorner(const D3DRMFACECORNER& c) const;
  HRESULT ReplaceWith(MeshGeometry&& geometry);
  template <class F>
  HRESULT MapVertices(F f);

  std::shared_ptr<const SearchPath> searchPath_;
  MeshGeometry geo_;
  uint64_t id_;
  uint64_t revision_ = 1;
  mutable std::shared_ptr<const MeshBvh> bvh_;  // empty after geometry changes
};

}  // namespace rm
