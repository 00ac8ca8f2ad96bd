// Projects and catalogue objects made in code: .x boxes, bitmaps, floor-plan
// metafiles, chunk chains, and a demo house with its catalogue. The demo
// generator writes them to disk; tests and benchmarks build their fixtures
// from the same pieces.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "controls/project/ChunkHeader.h"
#include "controls/project/ObjectFile.h"
#include "controls/project/ProjectRecords.h"

namespace kevor::demo {

using Bytes = std::vector<uint8_t>;

struct Vec3 {
  float x = 0, y = 0, z = 0;
};

// A text .x file with one box mesh between two corners, its faces turned
// outwards. With a texture name the mesh carries texture coordinates (one
// repeat per `uvUnit` scene units) and a material naming the texture.
std::string BoxX(const std::string& meshName, Vec3 min, Vec3 max, const std::string& texture = {},
                 float uvUnit = 1);
// Several boxes as one mesh.
std::string BoxesX(const std::string& meshName, const std::vector<std::pair<Vec3, Vec3>>& boxes,
                   const std::string& texture = {}, float uvUnit = 1);
Bytes ToBytes(const std::string& s);

// A 24-bit Windows bitmap; `pixel` gives 0x00RRGGBB for (x, y), y = 0 at the top.
Bytes Bitmap(int width, int height, const std::function<uint32_t(int x, int y)>& pixel);

// A placeable Windows metafile of `width` x `height` units (4 pixels per unit
// in its natural size) that sets its window to those units and draws every
// rectangle (left, top, right, bottom): the first filled white, the others as
// outlines.
struct PlanRect {
  int16_t left, top, right, bottom;
};
Bytes PlanMetafile(int16_t width, int16_t height, const std::vector<PlanRect>& rects);

// A chunk chain laid out by the writers' rules: data right behind its header,
// NextPos right behind the data; the last chunk points at the length + 1
// (project) or at 0 (catalogue object).
class Chain {
 public:
  Chain& add(uint8_t kind, int32_t count, const Bytes& data, int32_t tag = 0, int32_t mode = 0, int32_t flag = 0);
  Bytes build(bool projectEnd) const;

 private:
  struct Chunk {
    ChunkHeader header;
    Bytes data;
  };
  std::vector<Chunk> chunks_;
};

// ---- catalogue objects ----
struct ObjectSpec {
  struct Picture {
    std::string name;  // the kind-1 name
    Bytes bytes;
  };
  std::vector<Picture> pictures;
  std::vector<std::string> meshes;  // .x texts
  ObjectSizeRecord size;            // hundredths of a scene unit
  std::vector<OutlinePoint> outline;
};
Bytes ObjectBody(const ObjectSpec& spec);
// The catalogue object file (.DMO): the body compressed.
Bytes CatalogueFile(const ObjectSpec& spec);

// ---- projects ----
struct ProjectSpec {
  struct Picture {
    int32_t tag = 0, mode = 0, flag = 0;
    Bytes bytes;
  };
  struct Mesh {
    std::string x;
    int32_t tag = 0, mode = 0;
  };
  std::vector<Picture> pictures;
  std::vector<Mesh> meshes;
  std::vector<CameraPositionRecord> viewpoints;
  std::vector<FloorRecord> floors;
  std::vector<RoomRecord> rooms;
  std::vector<FurnishingGroup> groups;
  bool furnishingCentred = false;  // 'j' Tag 99
  std::vector<MeshOverride> overrides;
};
// Pictures, meshes, viewpoints, floors, rooms, then the furnishing chunks
// when there are groups and the overrides when there are any.
Bytes ProjectBody(const ProjectSpec& spec);

// Whole-file zlib (the form of project and catalogue object files); empty
// when it fails.
Bytes Compressed(const Bytes& body, int level = 6);
bool WriteCompressed(const std::filesystem::path& file, const Bytes& body, int level = 6);
bool WriteFile(const std::filesystem::path& file, const Bytes& bytes);

// ---- the demo house ----
// Catalogue files below the data root, as a project stores them.
inline constexpr const char* kTableObject = "\\OBJECTS\\MOEBEL\\TISCH.DMO";
inline constexpr const char* kChairObject = "\\OBJECTS\\MOEBEL\\STUHL.DMO";
inline constexpr const char* kBedObject = "\\OBJECTS\\MOEBEL\\BETT.DMO";
inline constexpr const char* kPlantObject = "\\OBJECTS\\DEKO\\PFLANZE.DMO";
inline constexpr const char* kOakTexture = "\\TEXTURES\\HOLZ\\EICHE.BMP";
inline constexpr const char* kTileTexture = "\\TEXTURES\\FLIESEN\\WEISS.BMP";

ObjectSpec TableObject();  // textured top and four legs, 120 x 75 x 80 cm, a rectangular outline
ObjectSpec ChairObject();
ObjectSpec BedObject();
ObjectSpec PlantObject();  // no outline

// Two floors with plans, six rooms, viewpoints, textured walls and floors,
// an override on the ground floor's slab and furnishing from the catalogue.
ProjectSpec DemoHouse();

// The catalogue (TEXTURES and OBJECTS with thumbnails) under `root`.
bool WriteDemoCatalogue(const std::filesystem::path& root);

}  // namespace kevor::demo
