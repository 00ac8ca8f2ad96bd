/*
 * Walks the chunk chain of an inflated project body once and sorts each chunk by kind into
 * ProjectContents. Handlers read through one ChainBudget; one returning false, or any unknown
 * kind, ends the walk with the parts read so far. Later chunks depend on earlier ones: rooms need
 * the room sizes, furnishing groups need an accepted furnishing-size chunk, and mesh overrides map
 * onto meshes already read, so chain order decides what is kept.
 */
#include "controls/project/ProjectBody.h"

#include "controls/project/ChunkChain.h"

#include <algorithm>

namespace kevor {

namespace {

// Reads the chunks of one body; each handler returns false when the data of
// its chunk does not fit, which ends the walk.
class ProjectBodyReader {
 public:
  ProjectBodyReader(std::span<const uint8_t> body, const ProjectReadOptions& options)
      : body_(body), budget_(body), options_(options) {}

  ProjectContents read() {
    WalkChain(body_, ChainFormat::Project, [this](const ChainChunk& c) { return handle(c.header); });
    contents_.ChunkDataRead = budget_.used();
    return std::move(contents_);
  }

 private:
  bool handle(const ChunkHeader& h) {
    switch (h.Kind) {
      case kChunkPicture: return picture(h);
      case kChunkMesh: return mesh(h);
      case kChunkViewpoints: return viewpoints(h);
      case kChunkFloor: return floor(h);
      case kChunkRoomSizes: return roomSizes(h);
      case kChunkRooms: return rooms(h);
      case kChunkFurnishingSizes: return furnishingSizes(h);
      case kChunkFurnishing: return furnishing(h);
      case kChunkMeshOverrides: return meshOverrides(h);
      // Unlike the object reader, an unknown kind stops the walk instead of being passed over.
      default: return false;
    }
  }

  bool picture(const ChunkHeader& h) {
    // Set from the header alone, so even a picture chunk with no data marks the project.
    if (h.Flag == 1) contents_.PanoramaProject = true;
    if (h.Count < 1) return true;
    auto bytes = budget_.bytes(h, static_cast<uint64_t>(h.Count));
    if (!bytes) return false;
    contents_.Pictures.push_back({h.Tag, h.Mode, *bytes});
    return true;
  }

  bool mesh(const ChunkHeader& h) {
    ProjectMesh m{h.Tag, h.Mode, {}, contents_.Pictures.size()};
    if (h.Count >= 1) {
      auto bytes = budget_.bytes(h, static_cast<uint64_t>(h.Count));
      if (!bytes) return false;
      m.Bytes = *bytes;
    }
    contents_.Meshes.push_back(m);
    // One empty override per mesh keeps MeshOverrides the same size as Meshes, which the 'l'
    // handler relies on.
    contents_.MeshOverrides.emplace_back();
    return true;
  }

  bool viewpoints(const ChunkHeader& h) {
    if (h.Count < 1) return true;
    return readTable(h, contents_.CameraPositions);
  }

  bool floor(const ChunkHeader& h) {
    if (h.Count < 1) return true;
    FloorRecord f;
    if (!budget_.read(h, [&](records::RecordReader& r) { return ReadRecord(r, f); })) return false;
    contents_.Floors.push_back(std::move(f));
    return true;
  }

  bool roomSizes(const ChunkHeader& h) {
    if (h.Count < 1) return true;
    std::vector<int32_t> sizes;
    if (!readCounts(h, sizes)) return false;
    contents_.RoomSizes = std::move(sizes);
    // Rooms read for an earlier 'h' chunk no longer match the new sizes, so they are dropped.
    contents_.Rooms.clear();
    return true;
  }

  bool rooms(const ChunkHeader& h) {
    // A Count that differs from the room count skips this chunk, but the walk goes on.
    if (h.Count < 1 || static_cast<size_t>(h.Count) != contents_.RoomSizes.size()) return true;
    return readTable(h, contents_.Rooms);
  }

  bool furnishingSizes(const ChunkHeader& h) {
    if (h.Count < 1) return true;
    contents_.FurnishingGroups.clear();
    contents_.DeclinedGroups.clear();
    declinedSizes_.clear();
    std::vector<int32_t> sizes;
    const bool read = readCounts(h, sizes);
    // The question names only a count the file really holds (0: unknown).
    if (options_.acceptFurnishing && !options_.acceptFurnishing(read ? static_cast<int32_t>(sizes.size()) : 0)) {
      contents_.FurnishingSizes.clear();  // so that no 'k' chunk is loaded
      contents_.FurnishingDeclined = true;
      // Kept apart; data that does not fit leaves nothing to keep and the
      // walk goes on, as it would without it.
      if (read) {
        declinedSizes_ = std::move(sizes);
        if (h.Tag == kFurnishingCentredTag) contents_.DeclinedCentred = true;
      }
      return true;
    }
    contents_.FurnishingDeclined = false;
    // Only on the accepted path does size data that does not fit end the walk.
    if (!read) return false;
    contents_.FurnishingSizes = std::move(sizes);
    if (h.Tag == kFurnishingCentredTag) contents_.FurnishingCentred = true;
    return true;
  }

  bool furnishing(const ChunkHeader& h) {
    if (h.Count < 1) return true;
    if (contents_.FurnishingDeclined) {
      // The result of readTable is ignored here: declined groups that do not fit are simply not
      // kept, and the walk goes on.
      if (static_cast<size_t>(h.Count) == declinedSizes_.size()) readTable(h, contents_.DeclinedGroups);
      return true;
    }
    if (static_cast<size_t>(h.Count) != contents_.FurnishingSizes.size()) return true;
    return readTable(h, contents_.FurnishingGroups);
  }

  bool meshOverrides(const ChunkHeader& h) {
    if (h.Count < 1 || contents_.Meshes.empty()) return true;
    // Overrides beyond the meshes read so far have no mesh: they are read
    // through and dropped, and only those with a mesh are held.
    const auto count = static_cast<uint64_t>(h.Count);
    std::vector<MeshOverride> kept;
    const bool ok = budget_.read(h, [&](records::RecordReader& r) {
      // Checks that the remaining data can hold count minimum-size records before anything is
      // reserved; the reserve itself is bounded by the mesh count.
      if (!r.canHold(count, records::MinSize<MeshOverride>())) return false;
      kept.reserve(std::min<uint64_t>(count, contents_.MeshOverrides.size()));
      for (uint64_t j = 0; j < count; ++j) {
        MeshOverride o;
        if (!ReadRecord(r, o)) return false;
        // Example: with 3 meshes and a Count of 5, all 5 are read so that the data is known to
        // fit, and the first 3 are kept.
        if (j < contents_.MeshOverrides.size()) kept.push_back(std::move(o));
      }
      return true;
    });
    if (!ok) return false;
    // Only kept.size() slots are overwritten: with a Count of 2 and 3 meshes, the third keeps its
    // earlier value.
    std::move(kept.begin(), kept.end(), contents_.MeshOverrides.begin());
    return true;
  }

  // The chunk's `Count` records; the table is replaced only when all are there.
  template <class T>
  bool readTable(const ChunkHeader& h, std::vector<T>& table) {
    std::vector<T> read;
    if (!budget_.read(h, [&](records::RecordReader& r) {
          return records::ReadRecords(r, static_cast<uint64_t>(h.Count), read);
        }))
      return false;
    table = std::move(read);
    return true;
  }

  bool readCounts(const ChunkHeader& h, std::vector<int32_t>& out) {
    return budget_.read(h, [&](records::RecordReader& r) {
      // Each count is a 4-byte i32, stored in out in file order.
      return r.elements(out, static_cast<uint64_t>(h.Count), 4, [](records::RecordReader& rr, int32_t& v) {
        v = rr.i32();
        return rr.ok();
      });
    });
  }

  std::span<const uint8_t> body_;
  std::vector<int32_t> declinedSizes_;
  ChainBudget budget_;
  // A reference: the options must outlive the reader, as they do within ReadProjectBody.
  const ProjectReadOptions& options_;
  ProjectContents contents_;
};

}  // namespace

ProjectContents ReadProjectBody(std::span<const uint8_t> body, const ProjectReadOptions& options) {
  return ProjectBodyReader(body, options).read();
}

}  // namespace kevor
