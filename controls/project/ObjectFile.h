// The inflated content of a catalogue object file: texture names and
// pictures, meshes, the nominal size, the floor-plan outline and an
// information record, in a chunk chain with kinds 1 to 30.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/records/RecordFields.h"

namespace kevor {

inline constexpr uint8_t kObjectTextureName = 1;
inline constexpr uint8_t kObjectTexture = 2;
inline constexpr uint8_t kObjectMesh = 3;
inline constexpr uint8_t kObjectMeshAlt = 9;
inline constexpr uint8_t kObjectSize = 11;
inline constexpr uint8_t kObjectOutline = 13;
inline constexpr uint8_t kObjectInfo = 14;
inline constexpr uint64_t kObjectTextureNameSize = 64;

struct ObjectSizeRecord {
  float SizeX = 0, SizeY = 0, SizeZ = 0;  // hundredths of a scene unit
  std::array<uint8_t, 8> Reserved{};

  template <class Io, class Self>
  static void Fields(Io& io, Self& v) {
    io(v.SizeX, v.SizeY, v.SizeZ, v.Reserved);
  }
  bool operator==(const ObjectSizeRecord&) const = default;
};

struct OutlinePoint {
  int32_t X = 0, Y = 0;

  template <class Io, class Self>
  static void Fields(Io& io, Self& v) {
    io(v.X, v.Y);
  }
  bool operator==(const OutlinePoint&) const = default;
};

struct ObjectInfoRecord {
  static constexpr uint64_t kTextSize = 500;
  int16_t Value = 0;
  std::string Text;  // all 500 bytes, padding included
  std::array<uint8_t, 8> Reserved{};

  template <class Io, class Self>
  static void Fields(Io& io, Self& v) {
    io(v.Value, records::FixedText{v.Text, kTextSize}, v.Reserved);
  }
  bool operator==(const ObjectInfoRecord&) const = default;
};

// One outline line on the floor map.
struct OutlineLine {
  int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  bool operator==(const OutlineLine&) const = default;
};

struct ObjectPicture {
  // The 64-byte name of the last kind-1 chunk before it, padding included;
  // none when no kind-1 chunk came first.
  std::optional<std::string> Name;
  std::span<const uint8_t> Bytes;
};

struct ObjectMesh {
  uint8_t Kind = kObjectMesh;
  std::span<const uint8_t> Bytes;
  size_t PicturesBefore = 0;  // only these can texture it
};

struct ObjectContents {
  std::vector<ObjectPicture> Pictures;
  std::vector<ObjectMesh> Meshes;
  std::optional<ObjectSizeRecord> Size;  // the last kind-11 chunk
  std::optional<ObjectInfoRecord> Info;  // the last kind-14 chunk
  std::vector<OutlineLine> Lines;        // of all kind-13 chunks in chain order
  // Bytes of chunk data the walk read, shared data counted each time it was
  // read; at most kChainWorkFactor x the body.
  uint64_t ChunkDataRead = 0;
};

// Outline points 1 and 2 make the first line, 3 and 4 the second, and so on;
// with an odd count the last line ends at (0, 0).
std::vector<OutlineLine> OutlineLines(const std::vector<OutlinePoint>& points);

ObjectContents ReadObjectBody(std::span<const uint8_t> body);

}  // namespace kevor
