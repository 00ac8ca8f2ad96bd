/*
 * Edits a mesh's vertices, normals, texture coordinates and faces, loads .x data, and merges other
 * builders or whole frame trees into it. Every edit ends in TouchGeometry or TouchAppearance. Both
 * bump the revision; only TouchGeometry, used when positions or the face list change, also drops
 * the cached BVH so that Bvh() rebuilds it. Loading parses into a local mesh and swaps it in
 * through ReplaceWith only on success.
 */
#include "platform/rm/Direct3DRMMeshBuilder.h"

#include <atomic>

#include "platform/rm/Color.h"
#include "platform/rm/Direct3DRMFace.h"
#include "platform/rm/Direct3DRMFrame.h"
#include "platform/rm/FilePaths.h"
#include "platform/rm/MeshBvh.h"
#include "platform/rm/SearchPath.h"
#include "platform/rm/XFileReader.h"

namespace rm {

namespace {
// Ids start at 1, and the counter is atomic so builders created on different threads still get
// distinct ids.
std::atomic<uint64_t> g_nextMeshId{1};
}  // namespace

Direct3DRMMeshBuilder::Direct3DRMMeshBuilder(std::shared_ptr<const SearchPath> searchPath)
    : searchPath_(std::move(searchPath)), id_(g_nextMeshId++) {}

Direct3DRMMeshBuilder::~Direct3DRMMeshBuilder() = default;

void Direct3DRMMeshBuilder::TouchGeometry() {
  ++revision_;
  bvh_.reset();
}

// Built lazily from the current geometry on first use after a change; the cache is mutable so this
// const getter can fill it.
std::shared_ptr<const MeshBvh> Direct3DRMMeshBuilder::Bvh() const {
  if (!bvh_) bvh_ = std::make_shared<const MeshBvh>(geo_);
  return bvh_;
}

HRESULT Direct3DRMMeshBuilder::ReplaceWith(MeshGeometry&& geometry) {
  geo_ = std::move(geometry);
  TouchGeometry();
  return D3DRM_OK;
}

// ---- files ----

HRESULT Direct3DRMMeshBuilder::Load(const std::string& path) {
  // A path that does not resolve is FILENOTFOUND; a failed read, bounded by kMaxXFileBytes, is
  // BADFILE.
  const auto file = ResolveFile(path);
  if (!file) return D3DRMERR_FILENOTFOUND;
  const auto bytes = ReadFileBytes(*file, kMaxXFileBytes);
  if (!bytes) return D3DRMERR_BADFILE;
  return LoadFromMemory(*bytes);
}

HRESULT Direct3DRMMeshBuilder::LoadFromMemory(std::span<const uint8_t> data) {
  // Without a search path, textures are looked up with an empty folder list.
  return LoadFromMemory(data, SearchFolderTextures(searchPath_ ? searchPath_->folders : std::string()));
}

HRESULT Direct3DRMMeshBuilder::LoadFromMemory(std::span<const uint8_t> data, const XTextureLookup& textures) {
  XFileMesh mesh;
  // Parsing fills a local mesh, so a parse failure returns before the builder is touched.
  const HRESULT hr = ReadXFile(data, textures, mesh);
  if (FAILED(hr)) return hr;
  return LoadParsed(std::move(mesh));
}

HRESULT Direct3DRMMeshBuilder::LoadParsed(XFileMesh&& mesh) {
  // An unnamed mesh keeps the builder's current name.
  if (!mesh.name.empty()) SetName(mesh.name);
  return ReplaceWith(std::move(mesh.geometry));
}

// ---- vertices and normals ----

int32_t Direct3DRMMeshBuilder::AddVertex(D3DVALUE x, D3DVALUE y, D3DVALUE z) {
  // The count is capped at INT32_MAX so the new index fits the int32_t result. texCoords gets one
  // entry per vertex, while vertexColors is extended only when it is already in use.
  if (!IsFinite(Vec3{x, y, z}) || geo_.vertices.size() >= INT32_MAX) return -1;
  geo_.vertices.push_back({x, y, z});
  geo_.texCoords.push_back({0, 0});
  if (!geo_.vertexColors.empty()) geo_.vertexColors.push_back(0);
  TouchGeometry();
  return static_cast<int32_t>(geo_.vertices.size() - 1);
}

int32_t Direct3DRMMeshBuilder::AddNormal(D3DVALUE x, D3DVALUE y, D3DVALUE z) {
  // Normals do not move vertices or faces, so only the revision is bumped and the BVH stays valid.
  if (!IsFinite(Vec3{x, y, z}) || geo_.normals.size() >= INT32_MAX) return -1;
  geo_.normals.push_back({x, y, z});
  TouchAppearance();
  return static_cast<int32_t>(geo_.normals.size() - 1);
}

HRESULT Direct3DRMMeshBuilder::GetVertex(uint32_t index, D3DVECTOR& out) const {
  if (index >= geo_.vertices.size()) return D3DRMERR_BADVALUE;
  out = geo_.vertices[index];
  return D3DRM_OK;
}

HRESULT Direct3DRMMeshBuilder::SetVertex(uint32_t index, D3DVALUE x, D3DVALUE y, D3DVALUE z) {
  if (index >= geo_.vertices.size() || !IsFinite(Vec3{x, y, z})) return D3DRMERR_BADVALUE;
  geo_.vertices[index] = {x, y, z};
  TouchGeometry();
  return D3DRM_OK;
}

HRESULT Direct3DRMMeshBuilder::GetNormal(uint32_t index, D3DVECTOR& out) const {
  if (index >= geo_.normals.size()) return D3DRMERR_BADVALUE;
  out = geo_.normals[index];
  return D3DRM_OK;
}

HRESULT Direct3DRMMeshBuilder::SetNormal(uint32_t index, D3DVALUE x, D3DVALUE y, D3DVALUE z) {
  if (index >= geo_.normals.size() || !IsFinite(Vec3{x, y, z})) return D3DRMERR_BADVALUE;
  geo_.normals[index] = {x, y, z};
  TouchAppearance();
  return D3DRM_OK;
}

HRESULT Direct3DRMMeshBuilder::SetTextureCoordinates(uint32_t vertex, D3DVALUE u, D3DVALUE v) {
  if (vertex >= geo_.vertices.size() || !IsFinite(u) || !IsFinite(v)) return D3DRMERR_BADVALUE;
  // Indexing texCoords by a vertex index relies on AddVertex keeping one coordinate pair per
  // vertex.
  geo_.texCoords[vertex] = {u, v};
  TouchAppearance();
  return D3DRM_OK;
}

HRESULT Direct3DRMMeshBuilder::GetTextureCoordinates(uint32_t vertex, D3DVALUE& u, D3DVALUE& v) const {
  if (vertex >= geo_.vertices.size()) return D3DRMERR_BADVALUE;
  u = geo_.texCoords[vertex][0];
  v = geo_.texCoords[vertex][1];
  return D3DRM_OK;
}

// ---- faces ----

bool Direct3DRMMeshBuilder::ValidCorner(const D3DRMFACECORNER& c) const {
  // A normal of -1 means none. With 3 normals, indices 0 to 2 pass, while 3 and -2 are refused;
  // the cast to size_t happens only after the sign is checked.
  return c.vertex < geo_.vertices.size() && c.normal >= -1 && (c.normal < 0 || size_t(c.normal) < geo_.normals.size());
}

HRESULT Direct3DRMMeshBuilder::CreateFace(std::shared_ptr<Direct3DRMFace>& out) {
  return AddFace({}, &out);
}

HRESULT Direct3DRMMeshBuilder::AddFace(std::span<const D3DRMFACECORNER> corners, std::shared_ptr<Direct3DRMFace>* out) {
  // Every corner is validated before the face is pushed, so one bad index leaves the face list
  // unchanged.
  for (const auto& c : corners)
    if (!ValidCorner(c)) return D3DRMERR_BADVALUE;
  FaceData face;
  face.corners.assign(corners.begin(), corners.end());
  geo_.faces.push_back(std::move(face));
  TouchGeometry();
  if (out) return GetFace(GetFaceCount() - 1, *out);
  return D3DRM_OK;
}

HRESULT Direct3DRMMeshBuilder::GetFace(uint32_t index, std::shared_ptr<Direct3DRMFace>& out) {
  if (index >= geo_.faces.size()) return D3DRMERR_BADVALUE;
  // Each call makes a new face object that refers back to this builder and the index. It requires
  // the builder to be owned by a shared_ptr.
  out = std::make_shared<Direct3DRMFace>(std::static_pointer_cast<Direct3DRMMeshBuilder>(shared_from_this()), index);
  return D3DRM_OK;
}

HRESULT Direct3DRMMeshBuilder::GetFaces(std::shared_ptr<Direct3DRMFaceArray>& out) {
  std::vector<std::shared_ptr<Direct3DRMFace>> faces(geo_.faces.size());
  // The result is ignored because i is always below the face count here.
  for (uint32_t i = 0; i < faces.size(); ++i) GetFace(i, faces[i]);
  out = std::make_shared<Direct3DRMFaceArray>(std::move(faces));
  return D3DRM_OK;
}

// ---- whole mesh ----

HRESULT Direct3DRMMeshBuilder::GetBox(D3DRMBOX& out) const {
  // The box is seeded with the first vertex, so no sentinel extremes are needed.
  if (geo_.vertices.empty()) return D3DRMERR_NOTFOUND;
  D3DRMBOX box{geo_.vertices[0], geo_.vertices[0]};
  for (const D3DVECTOR& v : geo_.vertices) {
    box.min = {std::min(box.min.x, v.x), std::min(box.min.y, v.y), std::min(box.min.z, v.z)};
    box.max = {std::max(box.max.x, v.x), std::max(box.max.y, v.y), std::max(box.max.z, v.z)};
  }
  out = box;
  return D3DRM_OK;
}

HRESULT Direct3DRMMeshBuilder::SetColor(D3DCOLOR color) {
  // This applies only to faces that exist now; faces added later keep their own colour.
  for (FaceData& f : geo_.faces) f.color = color;
  TouchAppearance();
  return D3DRM_OK;
}

HRESULT Direct3DRMMeshBuilder::SetColorRGB(D3DVALUE red, D3DVALUE green, D3DVALUE blue) {
  return SetColor(D3DRMCreateColorRGB(red, green, blue));
}

HRESULT Direct3DRMMeshBuilder::SetTexture(const std::shared_ptr<Direct3DRMTexture>& texture) {
  for (FaceData& f : geo_.faces) f.texture = texture;
  TouchAppearance();
  return D3DRM_OK;
}

HRESULT Direct3DRMMeshBuilder::SetMaterial(const std::shared_ptr<Direct3DRMMaterial>& material) {
  for (FaceData& f : geo_.faces) f.material = material;
  TouchAppearance();
  return D3DRM_OK;
}

HRESULT Direct3DRMMeshBuilder::SetPerspective(bool) { return D3DRM_OK; }

// Applies f to every vertex, or to none when a result would not be finite.
template <class F>
HRESULT Direct3DRMMeshBuilder::MapVertices(F f) {
  // The first pass only tests every result, so any non-finite one refuses the whole call with
  // nothing moved. For example, scaling 1e30 by 1e10 overflows float to infinity. f runs twice per
  // vertex and must give the same result both times.
  for (const D3DVECTOR& v : geo_.vertices)
    if (!IsFinite(Vec3(f(v)))) return D3DRMERR_BADVALUE;
  for (D3DVECTOR& v : geo_.vertices) v = f(v);
  TouchGeometry();
  return D3DRM_OK;
}

HRESULT Direct3DRMMeshBuilder::Translate(D3DVALUE dx, D3DVALUE dy, D3DVALUE dz) {
  if (!IsFinite(Vec3{dx, dy, dz})) return D3DRMERR_BADVALUE;
  return MapVertices([&](const D3DVECTOR& v) { return D3DVECTOR{v.x + dx, v.y + dy, v.z + dz}; });
}

HRESULT Direct3DRMMeshBuilder::Scale(D3DVALUE sx, D3DVALUE sy, D3DVALUE sz) {
  if (!IsFinite(Vec3{sx, sy, sz})) return D3DRMERR_BADVALUE;
  const HRESULT hr = MapVertices([&](const D3DVECTOR& v) { return D3DVECTOR{v.x * sx, v.y * sy, v.z * sz}; });
  if (FAILED(hr)) return hr;
  // Normals follow the inverse transpose; its cofactor form stays defined
  // when a factor is 0.
  for (D3DVECTOR& n : geo_.normals) {
    // The cofactor of diag(sx,sy,sz) is diag(sy*sz, sx*sz, sx*sy), which points the same way as
    // the inverse transpose. With scale (2,1,1), normal (1,1,0) becomes (1,2,0) before
    // normalizing. With sx=0, normal (0,1,0) becomes (0,0,0) and is stored as the zero vector. The
    // products are taken in double.
    const Vec3 c{n.x * double(sy) * sz, n.y * double(sx) * sz, n.z * double(sx) * sy};
    n = Normalized(c).value_or(Vec3{}).ToD3D();
  }
  return D3DRM_OK;
}

HRESULT Direct3DRMMeshBuilder::AddMeshBuilder(const std::shared_ptr<Direct3DRMMeshBuilder>& other, uint32_t) {
  if (!other) return D3DRMERR_BADOBJECT;
  // A failed Append returns before TouchGeometry.
  const MeshGeometry src = other->geo_;  // a copy: other may be this builder
  if (!geo_.Append(src, nullptr)) return D3DRMERR_BADVALUE;
  TouchGeometry();
  return D3DRM_OK;
}

HRESULT Direct3DRMMeshBuilder::AddFrame(const std::shared_ptr<Direct3DRMFrame>& frame) {
  if (!frame) return D3DRMERR_BADOBJECT;
  // Collect first, append afterwards: this builder may be one of the visuals.
  MeshGeometry merged;
  // Depth-first walk over an explicit stack of (frame, matrix into frame's coordinates). It starts
  // at identity so frame's own transform is not applied. With row vectors, a grandchild's matrix
  // is its local times its parent's local: translations (0,2,0) under (1,0,0) carry a point by
  // (1,2,0).
  std::vector<std::pair<const Direct3DRMFrame*, Matrix4>> pending{{frame.get(), Matrix4::Identity()}};
  while (!pending.empty()) {
    // The pair is copied, not referenced, because pop_back destroys the element.
    const auto [f, toTop] = pending.back();
    pending.pop_back();
    for (const auto& visual : f->Visuals()) {
      // A builder carried by several frames is appended once for each frame that holds it.
      if (const auto* mesh = dynamic_cast<const Direct3DRMMeshBuilder*>(visual.get())) {
        if (!merged.Append(mesh->geo_, &toTop)) return D3DRMERR_BADVALUE;
      }
    }
    // Reverse so that children come out in their list order.
    for (auto it = f->Children().rbegin(); it != f->Children().rend(); ++it)
      pending.emplace_back(it->get(), (*it)->LocalMatrix() * toTop);
  }
  // The builder is changed only after the whole walk succeeded.
  if (!geo_.Append(std::move(merged), nullptr)) return D3DRMERR_BADVALUE;
  TouchGeometry();
  return D3DRM_OK;
}

// Clears the geometry but keeps the name and id; the revision still rises.
HRESULT Direct3DRMMeshBuilder::Empty() {
  return ReplaceWith(MeshGeometry{});
}

}  // namespace rm
