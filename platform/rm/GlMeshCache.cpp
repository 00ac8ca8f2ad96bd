/*
 * Turns mesh builders into interleaved vertex buffers and textures into GL texture objects for one
 * context, keyed by each object's Id. Get makes a vertex array with the attribute layout the first
 * time it sees a mesh, then calls Upload whenever the stored revision differs from the mesh's.
 * Upload triangulates every face into one buffer, opaque groups first and then one range per
 * transparent face. Texture uploads a picture with its whole mipmap chain once. Collect frees
 * entries whose weak owner has expired; the destructor frees all of them and needs the context
 * current.
 */
#include "platform/rm/GlMeshCache.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <cstddef>
#include <map>

#include "platform/rm/Direct3DRMMeshBuilder.h"
#include "platform/rm/Direct3DRMTexture.h"
#include "platform/rm/TextureImage.h"

namespace rm {

namespace {

// Attribute locations 0 to 3 of the vertex shader, interleaved; the static_assert holds the stride
// at 3*4 + 3*4 + 2*4 + 4 = 36 bytes with no padding, which is the stride glVertexAttribPointer is
// given.
struct GpuVertex {
  float pos[3];
  float normal[3];
  float uv[2];
  uint8_t color[4];  // r, g, b, a
};
static_assert(sizeof(GpuVertex) == 36);

// Colour from the low 24 bits of rgb, alpha from the top byte of alphaFrom: rgb 0x00336699 with
// alphaFrom 0x80FFFFFF gives bytes 0x33, 0x66, 0x99, 0x80.
void SetColor(GpuVertex& v, D3DCOLOR rgb, D3DCOLOR alphaFrom) {
  v.color[0] = static_cast<uint8_t>(rgb >> 16);
  v.color[1] = static_cast<uint8_t>(rgb >> 8);
  v.color[2] = static_cast<uint8_t>(rgb);
  v.color[3] = static_cast<uint8_t>(alphaFrom >> 24);
}

// The triangles of one face as a fan from its first corner.
void AppendFace(const MeshGeometry& g, const FaceData& f, std::vector<GpuVertex>& out) {
  // The face normal is computed only when some corner has no normal of its own (a negative index).
  bool needFaceNormal = false;
  for (const auto& c : f.corners) needFaceNormal |= c.normal < 0;
  const D3DVECTOR faceNormal = needFaceNormal ? g.FaceNormal(f).ToD3D() : D3DVECTOR{};
  const auto corner = [&](const D3DRMFACECORNER& c) {
    GpuVertex v;
    const D3DVECTOR& p = g.vertices[c.vertex];
    const D3DVECTOR& n = c.normal >= 0 ? g.normals[size_t(c.normal)] : faceNormal;
    v.pos[0] = p.x, v.pos[1] = p.y, v.pos[2] = p.z;
    v.normal[0] = n.x, v.normal[1] = n.y, v.normal[2] = n.z;
    // Texture coordinates and colours are indexed by the corner's vertex, so corners sharing a
    // vertex share them.
    v.uv[0] = g.texCoords[c.vertex][0];
    v.uv[1] = g.texCoords[c.vertex][1];
    // A vertex colour counts only when its top byte is nonzero, otherwise the face colour is used;
    // alpha always comes from the face colour.
    const D3DCOLOR vc = g.vertexColors.empty() ? 0 : g.vertexColors[c.vertex];
    SetColor(v, (vc >> 24) ? vc : f.color, f.color);
    out.push_back(v);
  };
  // A face of n corners gives n - 2 triangles: a quad 0,1,2,3 becomes 0,1,2 and 0,2,3, six
  // vertices.
  for (size_t i = 1; i + 1 < f.corners.size(); ++i) {
    corner(f.corners[0]);
    corner(f.corners[i]);
    corner(f.corners[i + 1]);
  }
}

}  // namespace

GlMeshCache::~GlMeshCache() {
  for (auto& [id, m] : meshes_) {
    glDeleteBuffers(1, &m.vbo);
    glDeleteVertexArrays(1, &m.vao);
  }
  for (auto& [id, t] : textures_) glDeleteTextures(1, &t.name);
}

const GpuMesh& GlMeshCache::Get(const std::shared_ptr<Direct3DRMMeshBuilder>& mesh) {
  // operator[] makes a zeroed entry for a new Id; vao 0 marks it as not yet set up, and only then
  // is the owner recorded.
  GpuMesh& gpu = meshes_[mesh->Id()];
  if (gpu.vao == 0) {
    gpu.owner = mesh;
    glGenVertexArrays(1, &gpu.vao);
    glGenBuffers(1, &gpu.vbo);
    glBindVertexArray(gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
    const auto attrib = [](GLuint index, GLint size, GLenum type, GLboolean normalized, size_t offset) {
      glEnableVertexAttribArray(index);
      glVertexAttribPointer(index, size, type, normalized, sizeof(GpuVertex), reinterpret_cast<const void*>(offset));
    };
    attrib(0, 3, GL_FLOAT, GL_FALSE, offsetof(GpuVertex, pos));
    attrib(1, 3, GL_FLOAT, GL_FALSE, offsetof(GpuVertex, normal));
    attrib(2, 2, GL_FLOAT, GL_FALSE, offsetof(GpuVertex, uv));
    attrib(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(GpuVertex, color));
  }
  // A new entry has revision 0, so it is uploaded as soon as the mesh reports any other revision.
  if (gpu.revision != mesh->Revision()) Upload(*mesh, gpu);
  return gpu;
}

void GlMeshCache::Upload(const Direct3DRMMeshBuilder& mesh, GpuMesh& gpu) {
  const MeshGeometry& g = mesh.Geometry();
  // Opaque faces grouped by what they are drawn with, in first-seen order.
  struct Group {
    const FaceData* sample = nullptr;
    std::vector<GpuVertex> vertices;
  };
  // Keys are the raw material and texture pointers; the vector keeps groups in first-seen order,
  // which the pointer-ordered map would not.
  std::map<std::pair<const void*, const void*>, size_t> groupOf;
  std::vector<Group> groups;
  std::vector<const FaceData*> transparent;
  for (const FaceData& f : g.faces) {
    // Faces of fewer than three corners make no triangle and are skipped.
    if (f.corners.size() < 3) continue;
    if (f.Transparent()) {
      transparent.push_back(&f);
      continue;
    }
    const auto [it, inserted] = groupOf.try_emplace({f.material.get(), f.texture.get()}, groups.size());
    if (inserted) groups.push_back({&f, {}});
    AppendFace(g, f, groups[it->second].vertices);
  }
  std::vector<GpuVertex> all;
  gpu.opaque.clear();
  gpu.transparent.clear();
  // Groups are laid end to end: groups of 6 and 3 vertices give ranges (0, 6) and (6, 3), and
  // transparent faces start at 9.
  for (const Group& group : groups) {
    gpu.opaque.push_back({static_cast<int32_t>(all.size()), static_cast<int32_t>(group.vertices.size()),
                          group.sample->material, group.sample->texture, {}});
    all.insert(all.end(), group.vertices.begin(), group.vertices.end());
  }
  // Each transparent face gets its own range with the average of its corners, which the renderer
  // transforms to sort by depth.
  for (const FaceData* f : transparent) {
    const size_t first = all.size();
    AppendFace(g, *f, all);
    Vec3 centre;
    for (const auto& c : f->corners) centre = centre + Vec3(g.vertices[c.vertex]);
    centre = centre * (1.0 / double(f->corners.size()));
    gpu.transparent.push_back({static_cast<int32_t>(first), static_cast<int32_t>(all.size() - first), f->material,
                               f->texture, centre});
  }
  glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
  // The buffer's storage is replaced whole on each upload.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(all.size() * sizeof(GpuVertex)), all.data(), GL_STATIC_DRAW);
  gpu.revision = mesh.Revision();
}

uint32_t GlMeshCache::Texture(const std::shared_ptr<Direct3DRMTexture>& texture) {
  GpuTexture& t = textures_[texture->Id()];
  // A live owner with name 0 means the picture was too large earlier, so 0 is returned again
  // without another query.
  if (t.name != 0 || !t.owner.expired()) return t.name;
  t.owner = texture;
  GLint maxSide = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
  const TextureImage& img = texture->Image();
  if (img.width > maxSide || img.height > maxSide) return 0;
  glGenTextures(1, &t.name);
  glBindTexture(GL_TEXTURE_2D, t.name);
  // Rows of 4-byte pixels are always 4-byte aligned.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // 0xAARRGGBB words are the bytes B, G, R, A in memory; the first row is the
  // picture's top, where texture coordinate v = 0 lies.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_BGRA, GL_UNSIGNED_BYTE, img.pixels.data());
  // The smaller levels are made here rather than by the driver, whose mipmap
  // generation draws with shaders of its own that it compiles at every start.
  TextureImage level;
  int index = 0;
  // Levels continue while either side exceeds 1, each made by HalfSize from the one above it and
  // numbered upwards from 1 by index.
  for (const TextureImage* above = &img; above->width > 1 || above->height > 1; above = &level) {
    level = HalfSize(*above);
    glTexImage2D(GL_TEXTURE_2D, ++index, GL_RGBA8, level.width, level.height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                 level.pixels.data());
  }
  return t.name;
}

// erase returns the next iterator, so entries can be removed while walking the map.
void GlMeshCache::Collect() {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (it->second.owner.expired()) {
      glDeleteBuffers(1, &it->second.vbo);
      glDeleteVertexArrays(1, &it->second.vao);
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second.owner.expired()) {
      // Textures rejected for size hold name 0 and have nothing to delete.
      if (it->second.name) glDeleteTextures(1, &it->second.name);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace rm
