/*
 * Reads a DirectX .x file into one merged mesh. ReadXFile checks the 16-byte header, inflates
 * compressed bodies, picks a text or binary lexer and parses the file into an object tree.
 * MeshReader then walks that tree, indexing named materials first so that meshes can refer to
 * them. It appends each mesh's geometry with the transform accumulated from its frames. Numbers
 * checks every count against the numbers left before anything is sized. Textures are fetched
 * through the caller's lookup once per case-insensitive name.
 */
#include "platform/rm/XFileReader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>

#include "platform/rm/Color.h"
#include "platform/rm/Direct3DRMMaterial.h"
#include "platform/rm/Direct3DRMTexture.h"
#include "platform/rm/FilePaths.h"
#include "platform/rm/XInflate.h"
#include "platform/rm/XParser.h"
#include "platform/text/Strings.h"

namespace rm {

namespace {

// Faces as one list of corner indices; face f holds indices[starts[f]] up
// to indices[starts[f + 1]].
struct FaceList {
  // Once filled, starts begins with 0 and has Count() + 1 entries, so the last face ends at
  // indices.size().
  std::vector<uint32_t> starts;
  std::vector<uint32_t> indices;
  size_t Count() const { return starts.empty() ? 0 : starts.size() - 1; }
  std::span<const uint32_t> Face(size_t f) const {
    return std::span<const uint32_t>(indices).subspan(starts[f], starts[f + 1] - starts[f]);
  }
};

// A flat list of numbers read front to back, every count checked against
// what is left before anything is sized from it.
class Numbers {
 public:
  explicit Numbers(const std::vector<double>& v) : v_(v) {}
  size_t Left() const { return v_.size() - pos_; }
  bool Real(double& out) {
    if (pos_ >= v_.size() || !std::isfinite(v_[pos_])) return false;
    out = v_[pos_++];
    return true;
  }
  bool Float(float& out) {
    double d;
    // A double that is finite but beyond float range becomes infinite when narrowed, so it fails
    // here instead of reaching the geometry.
    if (!Real(d) || !std::isfinite(static_cast<float>(d))) return false;
    out = static_cast<float>(d);
    return true;
  }
  // A whole number below limit.
  bool Index(uint32_t limit, uint32_t& out) {
    double d;
    // Requiring d to be below limit also keeps the cast in range. With limit 3, the values 0, 1
    // and 2 pass, while 2.5 and 3 fail.
    if (!Real(d) || d < 0 || d != std::floor(d) || d >= limit) return false;
    out = static_cast<uint32_t>(d);
    return true;
  }
  // A count of items that take at least perItem numbers each among those left.
  bool Count(size_t perItem, uint32_t& out) {
    double d;
    if (!Real(d) || d < 0 || d != std::floor(d) || d > double(UINT32_MAX)) return false;
    // Integer division gives the most items that can fit: 10 numbers left at 3 per item allow at
    // most 3 items. A perItem of 0 skips this check.
    if (perItem > 0 && d > double(Left() / perItem)) return false;
    out = static_cast<uint32_t>(d);
    return true;
  }

  // A count of at most kMaxXVertices, then that many (x, y, z) vectors.
  bool Vectors(std::vector<D3DVECTOR>& out) {
    uint32_t count = 0;
    if (!Count(3, count) || count > kMaxXVertices) return false;
    out.resize(count);
    for (D3DVECTOR& v : out)
      if (!Float(v.x) || !Float(v.y) || !Float(v.z)) return false;
    return true;
  }
  // A count of at most kMaxXFaces, then that many faces: a corner count of
  // at least 3 and that many indices below limit. Every face is counted at
  // its least size against what is left before anything is sized.
  bool Faces(uint32_t limit, FaceList& out) {
    uint32_t count = 0;
    if (!Count(4, count) || count > kMaxXFaces) return false;
    out.starts.assign(1, 0);
    out.starts.reserve(size_t{count} + 1);
    out.indices.clear();
    for (uint32_t f = 0; f < count; ++f) {
      uint32_t n = 0;
      if (!Count(1, n) || n < 3) return false;
      for (uint32_t k = 0; k < n; ++k) {
        uint32_t i;
        if (!Index(limit, i)) return false;
        out.indices.push_back(i);
      }
      out.starts.push_back(static_cast<uint32_t>(out.indices.size()));
    }
    return true;
  }

 private:
  const std::vector<double>& v_;
  size_t pos_ = 0;
};

struct MaterialEntry {
  D3DCOLOR color = 0xFFFFFFFFu;
  std::shared_ptr<Direct3DRMMaterial> material;
  std::shared_ptr<Direct3DRMTexture> texture;
};

class MeshReader {
 public:
  MeshReader(const XTextureLookup& lookup, XFileMesh& out) : lookup_(lookup), out_(out) {}

  bool Read(const std::vector<XObject>& top) {
    // Named top-level materials are indexed before any mesh is read, so a reference resolves even
    // when the material comes after the mesh in the file. A later material with the same name
    // replaces an earlier one.
    for (const XObject& o : top)
      if (o.type == "Material" && !o.name.empty()) named_[o.name] = &o;
    for (const XObject& o : top) {
      if (o.type == "Mesh" && !AddMesh(o, nullptr, {})) return false;
      if (o.type == "Frame" && !AddFrame(o, Matrix4::Identity())) return false;
    }
    return true;
  }

 private:
  bool AddFrame(const XObject& frame, const Matrix4& parent) {
    Matrix4 local;
    // With several transform matrices the last one read wins. With none, the frame's local matrix
    // is the identity.
    for (const XObject& c : frame.children)
      if (c.type == "FrameTransformMatrix" && !ReadMatrix(c, local)) return false;
    // The local matrix comes first, then the parent's world matrix, matching Matrix4's row-vector
    // order.
    const Matrix4 world = local * parent;
    for (const XObject& c : frame.children) {
      if (c.type == "Mesh" && !AddMesh(c, &world, frame.name)) return false;
      if (c.type == "Frame" && !AddFrame(c, world)) return false;
    }
    return true;
  }

  // Reads sixteen numbers in row order. Column 3 of the result must be exactly (0, 0, 0, 1).
  static bool ReadMatrix(const XObject& o, Matrix4& m) {
    Numbers n(o.numbers);
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c)
        if (!n.Real(m(r, c))) return false;
    return m.IsAffine();
  }

  // frameName names an unnamed mesh by the frame that holds it.
  bool AddMesh(const XObject& o, const Matrix4* transform, const std::string& frameName) {
    MeshGeometry g;
    Numbers n(o.numbers);
    FaceList faces;
    if (!n.Vectors(g.vertices)) return false;
    const auto vertexCount = static_cast<uint32_t>(g.vertices.size());
    // Every vertex starts at (0, 0), so a mesh with no texture coordinates, or with too few, still
    // has one per vertex.
    g.texCoords.assign(vertexCount, {0, 0});
    if (!n.Faces(vertexCount, faces)) return false;
    g.faces.resize(faces.Count());
    for (size_t f = 0; f < faces.Count(); ++f) {
      auto& corners = g.faces[f].corners;
      corners.reserve(faces.Face(f).size());
      // A normal of -1 leaves each corner to the face normal until ReadNormals fills it in.
      for (uint32_t v : faces.Face(f)) corners.push_back({v, -1});
    }
    for (const XObject& c : o.children) {
      bool ok = true;
      if (c.type == "MeshNormals") ok = ReadNormals(c, g);
      else if (c.type == "MeshTextureCoords") ok = ReadTexCoords(c, g);
      else if (c.type == "MeshVertexColors") ok = ReadVertexColors(c, g);
      else if (c.type == "MeshMaterialList") ok = ReadMaterials(c, g);
      if (!ok) return false;
    }
    // The caps hold for the file as a whole, not only for each mesh.
    if (out_.geometry.vertices.size() + g.vertices.size() > kMaxXVertices ||
        out_.geometry.faces.size() + g.faces.size() > kMaxXFaces)
      return false;
    // Only the first mesh that sets the name names the result: its own name, or else its frame's
    // name.
    if (out_.name.empty()) out_.name = o.name.empty() ? frameName : o.name;
    return out_.geometry.Append(std::move(g), transform);
  }

  static bool ReadNormals(const XObject& o, MeshGeometry& g) {
    Numbers n(o.numbers);
    FaceList perFace;
    if (!n.Vectors(g.normals)) return false;
    if (!n.Faces(static_cast<uint32_t>(g.normals.size()), perFace)) return false;
    // Normals that do not match the faces corner for corner are not used.
    if (perFace.Count() != g.faces.size()) return true;
    for (size_t f = 0; f < perFace.Count(); ++f)
      if (perFace.Face(f).size() != g.faces[f].corners.size()) return true;
    for (size_t f = 0; f < perFace.Count(); ++f) {
      const auto normals = perFace.Face(f);
      for (size_t c = 0; c < normals.size(); ++c) g.faces[f].corners[c].normal = static_cast<int32_t>(normals[c]);
    }
    return true;
  }

  static bool ReadTexCoords(const XObject& o, MeshGeometry& g) {
    Numbers n(o.numbers);
    uint32_t count = 0;
    if (!n.Count(2, count)) return false;
    for (uint32_t i = 0; i < count; ++i) {
      float u, v;
      if (!n.Float(u) || !n.Float(v)) return false;
      // Coordinates beyond the vertex count are read and dropped, so the number stream stays in
      // step.
      if (i < g.texCoords.size()) g.texCoords[i] = {u, v};
    }
    return true;
  }

  static bool ReadVertexColors(const XObject& o, MeshGeometry& g) {
    Numbers n(o.numbers);
    uint32_t count = 0;
    // Each entry takes five numbers: a vertex index and four colour channels.
    if (!n.Count(5, count)) return false;
    g.vertexColors.assign(g.vertices.size(), 0);
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t index;
      float r, gr, b, a;
      if (!n.Index(UINT32_MAX, index) || !n.Float(r) || !n.Float(gr) || !n.Float(b) || !n.Float(a)) return false;
      // Alpha 0 marks "no colour" in the per-vertex list; keep it visible.
      if (index < g.vertexColors.size()) g.vertexColors[index] = D3DRMCreateColorRGBA(r, gr, b, 1.0f);
    }
    return true;
  }

  bool ReadMaterials(const XObject& o, MeshGeometry& g) {
    Numbers n(o.numbers);
    uint32_t materialCount = 0, indexCount = 0;
    if (!n.Count(0, materialCount) || !n.Count(1, indexCount)) return false;
    std::vector<uint32_t> indices(indexCount);
    for (uint32_t& i : indices)
      if (!n.Index(UINT32_MAX, i)) return false;
    // Materials in order: nested ones and references, as they stand.
    std::vector<MaterialEntry> entries;
    size_t ref = 0;
    for (size_t c = 0; c <= o.children.size(); ++c) {
      // A reference whose slot is c comes before nested child c, so references and nested
      // materials keep the order they have in the file. The pass where c equals the child count
      // takes the references that follow the last child.
      while (ref < o.references.size() && o.referenceSlots[ref] == c) {
        const auto it = named_.find(o.references[ref++]);
        MaterialEntry e;
        // An unknown name still adds a default white entry, so later indices keep their positions.
        if (it != named_.end() && !ReadMaterial(*it->second, e)) return false;
        entries.push_back(std::move(e));
      }
      if (c < o.children.size() && o.children[c].type == "Material") {
        MaterialEntry e;
        if (!ReadMaterial(o.children[c], e)) return false;
        entries.push_back(std::move(e));
      }
    }
    // With 5 faces and indices {0, 1}, face 0 takes material 0 and faces 1 to 4 all take material
    // 1.
    for (size_t f = 0; f < g.faces.size() && !indices.empty(); ++f) {
      const uint32_t i = indices[std::min(f, indices.size() - 1)];  // the last index covers the rest
      // An index with no matching entry leaves the face unchanged.
      if (i >= entries.size()) continue;
      g.faces[f].color = entries[i].color;
      g.faces[f].material = entries[i].material;
      g.faces[f].texture = entries[i].texture;
    }
    return true;
  }

  bool ReadMaterial(const XObject& o, MaterialEntry& e) {
    Numbers n(o.numbers);
    float r, g, b, a, power, sr, sg, sb, er, eg, eb;
    // Eleven numbers: the face colour with alpha, the specular power, the specular colour and the
    // emissive colour.
    if (!n.Float(r) || !n.Float(g) || !n.Float(b) || !n.Float(a) || !n.Float(power) || !n.Float(sr) ||
        !n.Float(sg) || !n.Float(sb) || !n.Float(er) || !n.Float(eg) || !n.Float(eb))
      return false;
    e.color = D3DRMCreateColorRGBA(r, g, b, a);
    e.material = std::make_shared<Direct3DRMMaterial>(power);
    e.material->SetSpecular(sr, sg, sb);
    e.material->SetEmissive(er, eg, eb);
    for (const XObject& c : o.children)
      if (c.type == "TextureFilename" && !c.strings.empty()) e.texture = Texture(c.strings.front());
    return true;
  }

  std::shared_ptr<Direct3DRMTexture> Texture(const std::string& name) {
    // The cache key is lower case, so "Wood.BMP" and "wood.bmp" share one texture.
    const std::string key = text::AsciiLower(name);
    const auto it = textures_.find(key);
    if (it != textures_.end()) return it->second;
    std::shared_ptr<Direct3DRMTexture> texture;
    if (IsPlainFileName(name)) {
      if (auto image = lookup_(name)) {
        texture = std::make_shared<Direct3DRMTexture>(std::move(image));
        texture->SetName(name);
      }
    }
    // A null result is cached too, so a missing file is looked up only once per read.
    textures_[key] = texture;
    return texture;
  }

  const XTextureLookup& lookup_;
  XFileMesh& out_;
  std::map<std::string, const XObject*> named_;
  std::map<std::string, std::shared_ptr<Direct3DRMTexture>> textures_;
};

}  // namespace

XTextureLookup SearchFolderTextures(std::string searchFolders) {
  // The folders are copied into the closure, so the lookup stays valid after the caller's string
  // is gone.
  return [folders = std::move(searchFolders)](std::string_view name) -> std::shared_ptr<const TextureImage> {
    const auto file = FindInSearchPath(name, folders);
    std::shared_ptr<Direct3DRMTexture> texture;
    // A file that is missing or fails to load gives a null image instead of an error.
    if (!file || FAILED(Direct3DRMTexture::FromFile(*file, name, texture))) return nullptr;
    return texture->ImagePtr();
  };
}

HRESULT ReadXFile(std::span<const uint8_t> data, const std::string& searchFolders, XFileMesh& out) {
  return ReadXFile(data, SearchFolderTextures(searchFolders), out);
}

HRESULT ReadXFile(std::span<const uint8_t> data, const XTextureLookup& textures, XFileMesh& out) {
  // Bytes 0 to 3 must be the magic text, bytes 8 to 11 give the format and bytes 12 to 15 the
  // float size. Bytes 4 to 7 are not checked.
  if (data.size() < 16 || std::memcmp(data.data(), "xof ", 4) != 0) return D3DRMERR_BADFILE;
  const std::string format(reinterpret_cast<const char*>(data.data()) + 8, 4);
  const std::string floatSize(reinterpret_cast<const char*>(data.data()) + 12, 4);
  if (floatSize != "0032" && floatSize != "0064") return D3DRMERR_BADFILE;
  std::span<const uint8_t> body = data.subspan(16);
  std::vector<uint8_t> inflated;
  if (format == "tzip" || format == "bzip") {
    if (!InflateXBlocks(body, kMaxXFileBytes, inflated)) return D3DRMERR_BADFILE;
    body = inflated;
  } else if (format != "txt " && format != "bin ") {
    return D3DRMERR_BADFILE;
  }
  std::unique_ptr<XLexer> lexer;
  // The first letter picks the lexer: "txt " and "tzip" are text, while "bin " and "bzip" are
  // binary. A float size of "0064" makes the binary lexer read 64-bit floats.
  if (format[0] == 't')
    lexer = std::make_unique<XTextLexer>(body);
  else
    lexer = std::make_unique<XBinaryLexer>(body, floatSize == "0064");
  std::vector<XObject> top;
  if (!XParser(*lexer).Parse(top)) return D3DRMERR_BADFILE;
  // The mesh is built in a local and moved only at the end, so out is left untouched on every
  // failure.
  XFileMesh result;
  if (!MeshReader(textures, result).Read(top)) return D3DRMERR_BADFILE;
  // A well-formed file with neither vertices nor faces reports not found rather than bad file.
  if (result.geometry.vertices.empty() && result.geometry.faces.empty()) return D3DRMERR_NOTFOUND;
  out = std::move(result);
  return D3DRM_OK;
}

}  // namespace rm
