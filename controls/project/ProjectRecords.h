// The records of a project body. Strings are UTF-8 in memory and Windows-1252
// on disk. Reserved bytes are kept as read so that a saved project carries
// them over unchanged; records made by the program hold zeros there.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/records/RecordFields.h"

namespace kevor {

struct CameraPositionRecord {
  float X = 0, Y = 0, Z = 0;
  float a = 0;  // heading, radians
  int32_t d = 0, t = 0;
  std::string Name;
  std::array<uint8_t, 28> Reserved{};

  template <class Io, class Self>
  static void Fields(Io& io, Self& v) {
    io(v.X, v.Y, v.Z, v.a, v.d, v.t, v.Name, v.Reserved);
  }
  bool operator==(const CameraPositionRecord&) const = default;
};

struct FloorRecord {
  int32_t Key1 = 0, Key2 = 0;
  std::string Name;
  std::vector<uint8_t> Plan;  // a Windows metafile
  std::array<uint8_t, 4> Reserved1{};
  std::array<float, 6> FloorBox{};  // min x, y, z, max x, y, z; min y is the level
  std::array<float, 3> LevelPoint{};
  std::array<uint8_t, 40> Reserved2{};

  template <class Io, class Self>
  static void Fields(Io& io, Self& v) {
    io(v.Key1, v.Key2, v.Name, v.Plan, v.Reserved1, v.FloorBox, v.LevelPoint, v.Reserved2);
  }
  bool operator==(const FloorRecord&) const = default;
};

struct RoomPoint {
  float X = 0, Y = 0, Z = 0;

  template <class Io, class Self>
  static void Fields(Io& io, Self& v) {
    io(v.X, v.Y, v.Z);
  }
  bool operator==(const RoomPoint&) const = default;
};

struct RoomRecord {
  std::string Name;
  int32_t Key1 = 0, Key2 = 0;  // the floor's keys
  std::array<uint8_t, 12> Reserved1{};
  uint8_t Reserved2 = 0;
  int32_t PointCount = 0;
  std::vector<RoomPoint> Points;
  std::array<uint8_t, 40> Reserved3{};

  template <class Io, class Self>
  static void Fields(Io& io, Self& v) {
    io(v.Name, v.Key1, v.Key2, v.Reserved1, v.Reserved2, v.PointCount, v.Points, v.Reserved3);
  }
  bool operator==(const RoomRecord&) const = default;
};

struct FurnishingInstance {
  std::array<float, 3> Position{};
  std::array<float, 3> Size{};
  float Angle = 0;  // radians
  int32_t FloorKey1 = 0, FloorKey2 = 0;
  std::string Id;
  std::array<uint8_t, 18> Reserved{};

  template <class Io, class Self>
  static void Fields(Io& io, Self& v) {
    io(v.Position, v.Size, v.Angle, v.FloorKey1, v.FloorKey2, v.Id, v.Reserved);
  }
  bool operator==(const FurnishingInstance&) const = default;
};

struct FurnishingGroup {
  std::string Path;  // below the catalogue data root
  int32_t FileSize = 0;
  std::string Name;
  std::string Description;
  int32_t Price = 0;
  int32_t InstanceCount = 0;
  uint8_t Flag = 0;
  std::vector<FurnishingInstance> Instances;
  std::array<uint8_t, 20> Reserved{};

  template <class Io, class Self>
  static void Fields(Io& io, Self& v) {
    io(v.Path, v.FileSize, v.Name, v.Description, v.Price, v.InstanceCount, v.Flag, v.Instances, v.Reserved);
  }
  bool operator==(const FurnishingGroup&) const = default;
};

struct MeshOverride {
  uint8_t Changed = 0;  // 1: applies
  int32_t Color = 0;    // Direct3D colour, alpha on top
  std::string TexturePath;
  std::array<std::string, 2> Extra;
  std::array<uint8_t, 20> Reserved{};

  template <class Io, class Self>
  static void Fields(Io& io, Self& v) {
    io(v.Changed, v.Color, v.TexturePath, v.Extra, v.Reserved);
  }
  bool operator==(const MeshOverride&) const = default;
};

}  // namespace kevor
