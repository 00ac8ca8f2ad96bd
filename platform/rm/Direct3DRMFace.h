// A face of a mesh builder, seen through the builder: the object names a
// position in the builder's face list, so every change shows in the mesh at
// once. Calls on a face whose builder is gone fail with D3DRMERR_BADOBJECT.
#pragma once

#include <memory>

#include "platform/rm/Direct3DRMObject.h"

namespace rm {

class Direct3DRMMeshBuilder;
class Direct3DRMMaterial;
class Direct3DRMTexture;
struct FaceData;

class Direct3DRMFace : public Direct3DRMObject {
 public:
  Direct3DRMFace(std::weak_ptr<Direct3DRMMeshBuilder> mesh, uint32_t index);

  // Adds a new vertex to the mesh and makes it this face's next corner.
  HRESULT AddVertex(D3DVALUE x, D3DVALUE y, D3DVALUE z);
  // Adds a corner from a vertex and a normal of the mesh.
  HRESULT AddVertexAndNormalIndexed(uint32_t vertex, uint32_t normal);

  uint32_t GetVertexCount() const;
  // Corner's position and normal (the face normal for a corner without one).
  HRESULT GetVertex(uint32_t corner, D3DVECTOR& position, D3DVECTOR& normal) const;
  int32_t GetVertexIndex(uint32_t corner) const;  // -1 for no such corner
  HRESULT GetTextureCoordinates(uint32_t corner, D3DVALUE& u, D3DVALUE& v) const;
  HRESULT GetNormal(D3DVECTOR& out) const;

  // 0xAARRGGBB; alpha below 255 makes the face transparent.
  HRESULT SetColor(D3DCOLOR color);
  HRESULT SetColorRGB(D3DVALUE red, D3DVALUE green, D3DVALUE blue);
  D3DCOLOR GetColor() const;  // 0 when the face is gone
  HRESULT SetTexture(const std::shared_ptr<Direct3DRMTexture>& texture);
  HRESULT GetTexture(std::shared_ptr<Direct3DRMTexture>& out) const;  // out empty when untextured
  HRESULT SetMaterial(const std::shared_ptr<Direct3DRMMaterial>& material);
  HRESULT GetMaterial(std::shared_ptr<Direct3DRMMaterial>& out) const;

 private:
  // The builder and the face's data, or nothing when either is gone.
  std::pair<std::shared_ptr<Direct3DRMMeshBuilder>, FaceData*> Lock() const;

  std::weak_ptr<Direct3DRMMeshBuilder> mesh_;
  uint32_t index_;
};

}  // namespace rm
