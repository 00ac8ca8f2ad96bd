// Reading .x mesh files into one mesh: Frame, FrameTransformMatrix, Mesh,
// MeshNormals, MeshTextureCoords, MeshMaterialList, Material,
// TextureFilename and MeshVertexColors in the text and binary encodings and
// their compressed forms. Other objects are passed over.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/rm/MeshGeometry.h"
#include "platform/rm/TextureImage.h"

namespace rm {

inline constexpr uint64_t kMaxXFileBytes = uint64_t{64} << 20;
// Vertices and faces of one file, all its meshes together.
inline constexpr uint32_t kMaxXVertices = uint32_t{1} << 20;
inline constexpr uint32_t kMaxXFaces = uint32_t{1} << 20;
// Corners of the faces of one face list.
inline constexpr uint64_t kMaxXCorners = uint64_t{8} * kMaxXFaces;

struct XFileMesh {
  MeshGeometry geometry;  // every mesh of the file, frame transforms applied
  std::string name;       // the first mesh's name, else the name of the frame that holds it
};

// Textures are looked up by their plain names in the ';'-separated
// searchFolders only; a name with a folder part, or one not found, leaves the
// faces untextured. D3DRMERR_BADFILE for malformed, truncated or non-finite
// data, faces of fewer than 3 corners, or more vertices, faces or corners
// than the caps (a count is checked before the numbers it announces are
// read); D3DRMERR_NOTFOUND when the file holds no mesh.
HRESULT ReadXFile(std::span<const uint8_t> data, const std::string& searchFolders, XFileMesh& out);

// The pixels of the picture a .x file names, for a caller that holds its
// pictures in memory; null when it has none of that name. Asked only for
// plain names, once per name (without regard to case) and file; the texture takes the name as the
// file writes it.
using XTextureLookup = std::function<std::shared_ptr<const TextureImage>(std::string_view name)>;
HRESULT ReadXFile(std::span<const uint8_t> data, const XTextureLookup& textures, XFileMesh& out);
// The lookup of the first form: BMP files found by plain name in the folders.
XTextureLookup SearchFolderTextures(std::string searchFolders);

}  // namespace rm
