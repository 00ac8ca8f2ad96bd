// The records of a project body. Strings are UTF-8 in memory and Windows-1252
// on disk. Reserved bytes are kept as read so that a saved project carries
// them over unchanged; records made by the program hold zeros there.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/records/RecordReader.h"
#include "common/records/RecordWriter.h"

namespace kevor {

// kMinSize: the fewest bytes a record can take on disk (empty strings and
// arrays); a count read from a file is checked against it before anything is
// sized from that count.

struct CameraPositionRecord {
  static constexpr uint64_t kMinSize = 4 * 4 + 2 * 4 + 2 + 28;
  float X = 0, Y = 0, Z = 0;
  float a = 0;  // heading, radians
  int32_t d = 0, t = 0;
  std::string Name;
  std::array<uint8_t, 28> Reserved{};
  bool operator==(const CameraPositionRecord&) const = default;
};

struct FloorRecord {
  static constexpr uint64_t kMinSize = 2 * 4 + 2 + 10 + 4 + 6 * 4 + 3 * 4 + 40;
  int32_t Key1 = 0, Key2 = 0;
  std::string Name;
  std::vector<uint8_t> Plan;  // a Windows metafile
  std::array<uint8_t, 4> Reserved1{};
  std::array<float, 6> FloorBox{};  // min x, y, z, max x, y, z; min y is the level
  std::array<float, 3> LevelPoint{};
  std::array<uint8_t, 40> Reserved2{};
  bool operator==(const FloorRecord&) const = default;
};

struct RoomPoint {
  static constexpr uint64_t kMinSize = 12;
  float X = 0, Y = 0, Z = 0;
  bool operator==(const RoomPoint&) const = default;
};

struct RoomRecord {
  static constexpr uint64_t kMinSize = 2 + 2 * 4 + 12 + 1 + 4 + 10 + 40;
  std::string Name;
  int32_t Key1 = 0, Key2 = 0;  // the floor's keys
  std::array<uint8_t, 12> Reserved1{};
  uint8_t Reserved2 = 0;
  int32_t PointCount = 0;
  std::vector<RoomPoint> Points;
  std::array<uint8_t, 40> Reserved3{};
  bool operator==(const RoomRecord&) const = default;
};

struct FurnishingInstance {
  static constexpr uint64_t kMinSize = 3 * 4 + 3 * 4 + 4 + 2 * 4 + 2 + 18;
  std::array<float, 3> Position{};
  std::array<float, 3> Size{};
  float Angle = 0;  // radians
  int32_t FloorKey1 = 0, FloorKey2 = 0;
  std::string Id;
  std::array<uint8_t, 18> Reserved{};
  bool operator==(const FurnishingInstance&) const = default;
};

struct FurnishingGroup {
  static constexpr uint64_t kMinSize = 2 + 4 + 2 + 2 + 4 + 4 + 1 + 10 + 20;
  std::string Path;  // below the catalogue data root
  int32_t FileSize = 0;
  std::string Name;
  std::string Description;
  int32_t Price = 0;
  int32_t InstanceCount = 0;
  uint8_t Flag = 0;
  std::vector<FurnishingInstance> Instances;
  std::array<uint8_t, 20> Reserved{};
  bool operator==(const FurnishingGroup&) const = default;
};

struct MeshOverride {
  static constexpr uint64_t kMinSize = 1 + 4 + 2 + 2 * 2 + 20;
  uint8_t Changed = 0;  // 1: applies
  int32_t Color = 0;    // Direct3D colour, alpha on top
  std::string TexturePath;
  std::array<std::string, 2> Extra;
  std::array<uint8_t, 20> Reserved{};
  bool operator==(const MeshOverride&) const = default;
};

bool ReadRecord(records::RecordReader& r, CameraPositionRecord& v);
bool ReadRecord(records::RecordReader& r, FloorRecord& v);
bool ReadRecord(records::RecordReader& r, RoomPoint& v);
bool ReadRecord(records::RecordReader& r, RoomRecord& v);
bool ReadRecord(records::RecordReader& r, FurnishingInstance& v);
bool ReadRecord(records::RecordReader& r, FurnishingGroup& v);
bool ReadRecord(records::RecordReader& r, MeshOverride& v);

void WriteRecord(records::RecordWriter& w, const CameraPositionRecord& v);
void WriteRecord(records::RecordWriter& w, const FloorRecord& v);
void WriteRecord(records::RecordWriter& w, const RoomPoint& v);
void WriteRecord(records::RecordWriter& w, const RoomRecord& v);
void WriteRecord(records::RecordWriter& w, const FurnishingInstance& v);
void WriteRecord(records::RecordWriter& w, const FurnishingGroup& v);
void WriteRecord(records::RecordWriter& w, const MeshOverride& v);

// A chunk's own array: `count` records back to back, with no prefix.
template <class T>
bool ReadRecords(records::RecordReader& r, uint64_t count, std::vector<T>& out) {
  return r.elements(out, count, T::kMinSize, [](records::RecordReader& rr, T& v) { return ReadRecord(rr, v); });
}
template <class T>
void WriteRecords(records::RecordWriter& w, const std::vector<T>& values) {
  for (const auto& v : values) WriteRecord(w, v);
}

}  // namespace kevor
