#include "common/setup_archive/SetupDirectory.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "common/records/RecordReader.h"
#include "common/setup_archive/DirectoryChunkHeader.h"
#include "platform/fs/Files.h"

namespace pkstub {

namespace {

using records::RecordReader;

constexpr uint64_t kMinDirectorySize = 10;

// A sound directory reads each of its bytes about twice (sizing, then the
// record); chunks that point at the same data again and again would make
// the walk quadratic.
uint64_t WorkBudget(uint64_t length) { return 4 * length + (64u << 10); }

// Room for `count` entries; a large array asks for huge pages, where the
// system offers them, before anything touches it: in 4 KB pages its first
// touch would cost a fault for every dozen entries.
void ReserveOnHugePages(std::vector<SetupFileEntry>& files, size_t count) {
  files.reserve(count);
  constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
  const auto begin = reinterpret_cast<uintptr_t>(files.data());
  const uintptr_t from = (begin + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t to = (begin + count * sizeof(SetupFileEntry)) & ~(kHugePage - 1);
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);  // a hint
}

void ResetArrays(SetupProfile& p) {
  p.picture.assign(1, 0);
  p.components.assign(1, SetupComponent{});
  p.components[0].files.assign(1, SetupFileEntry{});
}

// Type 1: the number of file entries of each component and the picture
// size. Everything they declare must fit in the directory before anything
// is sized from them.
bool SizeArrays(std::span<const uint8_t> dir, const DirectoryChunkHeader& h, SetupProfile& p,
                uint64_t& work) {
  RecordReader r(dir);
  const uint64_t n = static_cast<uint64_t>(std::max(h.count, 1));
  if (!r.seekPosition(h.dataPos) || !r.canHold(n, 4)) return false;
  std::vector<int32_t> fileCounts(n);
  for (auto& c : fileCounts) c = r.i32();

  const uint64_t pictureBytes = static_cast<uint64_t>(std::max(h.pictureSize, 1));
  uint64_t need = 4 * n + n * MinComponentSize() + pictureBytes;
  for (int32_t c : fileCounts) need += static_cast<uint64_t>(std::max(c, 1) - 1) * MinFileEntrySize();
  if (need > dir.size()) return false;
  work += need;

  p.components.assign(n, SetupComponent{});
  // Made in place: a copy of an empty entry for each of many files costs as much as the reading.
  for (uint64_t i = 0; i < n; ++i) {
    const auto count = static_cast<size_t>(std::max(fileCounts[i], 1));
    ReserveOnHugePages(p.components[i].files, count);
    p.components[i].files.resize(count);
  }
  p.picture.assign(pictureBytes, 0);
  return true;
}

// Type 2: the profile record, filled into the arrays as they are sized.
bool ReadProfile(std::span<const uint8_t> dir, const DirectoryChunkHeader& h, SetupProfile& p,
                 uint64_t& work) {
  RecordReader r(dir);
  if (!r.seekPosition(h.dataPos)) return false;
  work += r.remaining();
  ReadSetupProfile(r, p);
  return r.ok();
}

}  // namespace

bool LoadSetupProfile(std::span<const uint8_t> dir, SetupProfile& profile) {
  if (dir.size() < kMinDirectorySize) return false;
  ResetArrays(profile);

  const int64_t length = static_cast<int64_t>(dir.size());
  const uint64_t budget = WorkBudget(dir.size());
  uint64_t work = 0;
  int64_t pos = 1;
  for (;;) {
    RecordReader r(dir);
    r.seekPosition(pos);
    const DirectoryChunkHeader h = DirectoryChunkHeader::Read(r);
    if (!r.ok() || h.signature != DirectoryChunkHeader::kChain) break;
    work += DirectoryChunkHeader::kSize;
    if (work > budget) break;

    bool read = true;
    if (h.chunkType == DirectoryChunkHeader::kComponentCounts) read = SizeArrays(dir, h, profile, work);
    else if (h.chunkType == DirectoryChunkHeader::kProfile) read = ReadProfile(dir, h, profile, work);
    if (!read || work > budget) break;

    if (h.nextPos <= pos || h.nextPos >= length) break;
    pos = h.nextPos;
  }
  return true;
}

bool LoadSetupProfile(std::string_view path, SetupProfile& profile) {
  if (path.empty()) return false;
  const auto bytes = winfs::ReadFileBytes(path, kMaxDirectorySize);
  if (!bytes) return false;
  return LoadSetupProfile(std::span(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()), profile);
}

}  // namespace pkstub
