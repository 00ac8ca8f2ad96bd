// Reading the inflated body of a project file into its parts, with the rules
// on the order of chunks. Building the scene from the parts is left to the
// project reader; pictures and meshes are views into the body.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "controls/project/ProjectRecords.h"

namespace kevor {

// Chunk kinds of a project body.
inline constexpr uint8_t kChunkPicture = 'd';
inline constexpr uint8_t kChunkMesh = 'e';
inline constexpr uint8_t kChunkViewpoints = 'f';
inline constexpr uint8_t kChunkFloor = 'g';
inline constexpr uint8_t kChunkRoomSizes = 'h';
inline constexpr uint8_t kChunkRooms = 'i';
inline constexpr uint8_t kChunkFurnishingSizes = 'j';
inline constexpr uint8_t kChunkFurnishing = 'k';
inline constexpr uint8_t kChunkMeshOverrides = 'l';

// 'j' Tag of positions already in the centred scene (what the program writes).
inline constexpr int32_t kFurnishingCentredTag = 99;

struct ProjectPicture {
  int32_t Tag = 0;   // picture number
  int32_t Mode = 0;  // 1, 2, 3: a ground picture
  std::span<const uint8_t> Bytes;
};

struct ProjectMesh {
  int32_t Tag = 0;  // above 0: textured
  int32_t Mode = 0;
  std::span<const uint8_t> Bytes;  // empty for a chunk with a Count below 1
  // Pictures read before this mesh: only those can texture it.
  size_t PicturesBefore = 0;
};

struct ProjectContents {
  bool PanoramaProject = false;
  std::vector<ProjectPicture> Pictures;
  std::vector<ProjectMesh> Meshes;
  std::vector<CameraPositionRecord> CameraPositions;
  std::vector<FloorRecord> Floors;
  // Outline point counts of the rooms as the 'h' chunk announced them; its
  // size is the room count. These are counts from the file: size nothing
  // from them without checking.
  std::vector<int32_t> RoomSizes;
  // The rooms of the 'i' chunk that matched 'h'; empty when none did, and
  // the announced rooms are then rooms without name or points.
  std::vector<RoomRecord> Rooms;
  // Instance counts of the accepted 'j' chunk (its size is the group count)
  // and whether its positions are already centred.
  std::vector<int32_t> FurnishingSizes;
  bool FurnishingCentred = false;
  std::vector<FurnishingGroup> FurnishingGroups;
  // The furnishing of a 'j' chunk the question declined: its 'k' groups read
  // as they would have been, but kept apart, so that saving and placing new
  // objects lose none of them.
  bool FurnishingDeclined = false;
  std::vector<FurnishingGroup> DeclinedGroups;
  bool DeclinedCentred = false;
  // One per mesh; the 'l' chunk fills those of the meshes read before it.
  std::vector<MeshOverride> MeshOverrides;
  // Bytes of chunk data the walk read, shared data counted each time it was
  // read; at most kChainWorkFactor x the body.
  uint64_t ChunkDataRead = 0;
};

struct ProjectReadOptions {
  // Asked when a 'j' chunk announces furnishing (its Count); false loads the
  // project without furnishing. Unset means yes.
  std::function<bool(int32_t count)> acceptFurnishing;
};

ProjectContents ReadProjectBody(std::span<const uint8_t> body, const ProjectReadOptions& options = {});

}  // namespace kevor
