// Builds setup archives: a profile with components and file entries, the
// members of the data area (stored or compressed, shared between entries),
// the compressed directory and the trailer, standalone or behind a program.
// Tests use the damage switches to produce broken archives on purpose.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/setup_archive/DirectoryChunkHeader.h"
#include "common/setup_archive/SetupRecords.h"

namespace pkpack {

using pkstub::DirectoryChunkHeader;
using pkstub::SetupComponent;
using pkstub::SetupFileEntry;
using pkstub::SetupProfile;

struct DirectoryChunk {
  DirectoryChunkHeader header;
  std::vector<uint8_t> data;
};

// Places the chunks one after the other: each header's dataPos right behind
// it, each nextPos at the following header, the last one at the length + 1.
void AssignChunkPositions(std::vector<DirectoryChunk>& chunks);
// Writes the chunks in their order with the positions their headers hold.
std::vector<uint8_t> SerializeChunks(const std::vector<DirectoryChunk>& chunks);

struct Damage {
  bool badSignature = false;
  int64_t truncateBy = 0;                 // bytes cut off the end of the result
  std::optional<int32_t> countsNextPos;   // nextPos of the type-1 chunk
  bool endChainAfterCounts = false;       // signature 0 in the header after the type-1 chunk
  std::optional<int32_t> componentCount;  // count of the type-1 chunk
  std::optional<int32_t> firstFileCount;  // first integer of the type-1 data
  bool corruptMember = false;             // one byte of member 1 flipped (visible when compressed)
};

class ArchivePacker {
 public:
  // The profile's texts and flags; components, counts and the picture are
  // managed by the packer.
  SetupProfile& profile() { return profile_; }

  // Returns the component's index (component number - 1).
  size_t addComponent(std::string name, std::string description, bool selected = true,
                      bool mandatory = false);
  // Name, description and flags of a component added before.
  SetupComponent& component(size_t index) { return components_.at(index); }
  // A member of the data area; returns its number (from 1).
  int32_t addMember(std::vector<uint8_t> content, bool compressed = true);
  // An entry whose content is `member` (0: none, e.g. for delete entries);
  // size, position, packedSize, compressed and streamIndex come from it.
  void addFile(size_t component, SetupFileEntry entry, int32_t member);
  // An entry with a member of its own; returns the member's number.
  int32_t addFile(size_t component, SetupFileEntry entry, std::vector<uint8_t> content,
                  bool compressed = true);
  void setPicture(std::vector<uint8_t> picture) { picture_ = std::move(picture); }

  // The profile as the directory describes it for an archive whose data
  // area starts at `archiveStart`.
  SetupProfile layOutProfile(int32_t archiveStart = 1) const;
  // The type-1 and type-2 chunks with their positions assigned.
  std::vector<DirectoryChunk> directoryChunks(int32_t archiveStart = 1) const;

  // The stub (may be empty) followed by the archive.
  std::vector<uint8_t> build(std::span<const uint8_t> stub = {}, const Damage& damage = {}) const;

 private:
  struct Member {
    std::vector<uint8_t> content;
    std::vector<uint8_t> stored;  // as it lies in the data area
    bool compressed = false;
  };
  struct FileRef {
    size_t component;
    SetupFileEntry entry;
    int32_t member;
  };

  SetupProfile profile_;
  std::vector<SetupComponent> components_;
  std::vector<Member> members_;
  std::vector<FileRef> files_;
  std::vector<uint8_t> picture_;
};

}  // namespace pkpack
