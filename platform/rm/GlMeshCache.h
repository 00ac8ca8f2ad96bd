// GPU copies of meshes and textures for one context: uploaded when first
// drawn or after the mesh changed, dropped when the mesh or texture is gone.
// Opaque faces are grouped by material and texture; transparent faces keep a
// range each so that they can be drawn sorted.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/rm/RmMath.h"
#include "platform/rm/RmTypes.h"

namespace rm {

class Direct3DRMMaterial;
class Direct3DRMMeshBuilder;
class Direct3DRMTexture;

struct GpuRange {
  int32_t first = 0;
  int32_t count = 0;
  std::shared_ptr<Direct3DRMMaterial> material;
  std::shared_ptr<Direct3DRMTexture> texture;
  Vec3 centre;  // transparent faces: average corner, in mesh coordinates
};

struct GpuMesh {
  std::weak_ptr<Direct3DRMMeshBuilder> owner;
  uint64_t revision = 0;
  uint32_t vao = 0;
  uint32_t vbo = 0;
  std::vector<GpuRange> opaque;
  std::vector<GpuRange> transparent;
};

class GlMeshCache {
 public:
  GlMeshCache() = default;
  ~GlMeshCache();  // the owning context must be current
  GlMeshCache(const GlMeshCache&) = delete;
  GlMeshCache& operator=(const GlMeshCache&) = delete;

  const GpuMesh& Get(const std::shared_ptr<Direct3DRMMeshBuilder>& mesh);
  // The texture object, 0 when the picture cannot be uploaded.
  uint32_t Texture(const std::shared_ptr<Direct3DRMTexture>& texture);
  // Frees what belongs to meshes and textures nobody holds any more.
  void Collect();

 private:
  struct GpuTexture {
    std::weak_ptr<Direct3DRMTexture> owner;
    uint32_t name = 0;
  };
  void Upload(const Direct3DRMMeshBuilder& mesh, GpuMesh& gpu);

  std::unordered_map<uint64_t, GpuMesh> meshes_;
  std::unordered_map<uint64_t, GpuTexture> textures_;
};

}  // namespace rm
