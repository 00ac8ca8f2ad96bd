/*
 * Collects components, members and file entries and lays them out as a setup archive: the stub's
 * bytes, the members' stored bytes back to back, a deflated directory of two chunks, and a
 * trailer. layOutProfile places each member from the data area's start, directoryChunks turns that
 * profile into a file-count chunk and a profile chunk, and build joins everything, applies the
 * Damage switches and, behind a non-empty stub, stamps the whole-file sum. Positions count from 1.
 */
#include "installer/packer/ArchivePacker.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "common/records/RecordWriter.h"
#include "common/setup_archive/ArchiveTrailer.h"
#include "installer/setup/FileSum.h"
#include "installer/setup/MemoryZlib.h"

namespace pkpack {

namespace {

constexpr size_t kMinPackedDirectory = 100;

// Every size and position written to the directory or trailer passes through here, so an archive
// past INT32_MAX bytes fails with std::length_error instead of wrapping.
int32_t ToI32(uint64_t v) {
  if (v > static_cast<uint64_t>(INT32_MAX)) throw std::length_error("archive larger than 2 GB");
  return static_cast<int32_t>(v);
}

}  // namespace

// With header size H and chunks of 8 and 40 data bytes, the first gets dataPos 1+H and nextPos
// 9+H, the second dataPos 9+2H and nextPos 49+2H, one past the directory's end.
void AssignChunkPositions(std::vector<DirectoryChunk>& chunks) {
  uint64_t pos = 1;
  for (auto& c : chunks) {
    c.header.dataPos = ToI32(pos + DirectoryChunkHeader::kSize);
    pos += DirectoryChunkHeader::kSize + c.data.size();
    c.header.nextPos = ToI32(pos);
  }
}

std::vector<uint8_t> SerializeChunks(const std::vector<DirectoryChunk>& chunks) {
  records::RecordWriter w;
  for (const auto& c : chunks) {
    c.header.Write(w);
    w.bytes(c.data);
  }
  return w.take();
}

size_t ArchivePacker::addComponent(std::string name, std::string description, bool selected,
                                   bool mandatory) {
  SetupComponent c;
  c.name = std::move(name);
  c.description = std::move(description);
  c.selected = selected ? 1 : 0;
  c.mandatory = mandatory ? 1 : 0;
  components_.push_back(std::move(c));
  return components_.size() - 1;
}

// stored is computed from content before content is moved; the number returned is the new size, so
// the first member is 1.
int32_t ArchivePacker::addMember(std::vector<uint8_t> content, bool compressed) {
  Member m;
  m.stored = compressed ? pkstub::Deflate(content) : content;
  m.content = std::move(content);
  m.compressed = compressed;
  members_.push_back(std::move(m));
  return static_cast<int32_t>(members_.size());
}

void ArchivePacker::addFile(size_t component, SetupFileEntry entry, int32_t member) {
  if (component >= components_.size()) throw std::out_of_range("no such component");
  if (member < 0 || member > static_cast<int32_t>(members_.size())) throw std::out_of_range("no such member");
  files_.push_back({component, std::move(entry), member});
}

int32_t ArchivePacker::addFile(size_t component, SetupFileEntry entry, std::vector<uint8_t> content,
                               bool compressed) {
  const int32_t member = addMember(std::move(content), compressed);
  addFile(component, std::move(entry), member);
  return member;
}

SetupProfile ArchivePacker::layOutProfile(int32_t archiveStart) const {
  std::vector<int64_t> memberPos;
  // Members lie back to back in the order added: with archiveStart 1 and stored sizes 10 and 20,
  // members 1 and 2 sit at 1 and 11.
  int64_t pos = archiveStart;
  for (const auto& m : members_) {
    memberPos.push_back(pos);
    pos += static_cast<int64_t>(m.stored.size());
  }

  SetupProfile p = profile_;
  p.components = components_;
  for (const auto& f : files_) {
    SetupFileEntry e = f.entry;
    if (f.member > 0) {
      const Member& m = members_[static_cast<size_t>(f.member) - 1];
      e.size = ToI32(m.content.size());
      e.position = ToI32(static_cast<uint64_t>(memberPos[static_cast<size_t>(f.member) - 1]));
      e.packedSize = ToI32(m.stored.size());
      e.compressed = m.compressed ? 1 : 0;
      e.streamIndex = f.member;
    }
    p.components[f.component].files.push_back(std::move(e));
  }
  for (auto& c : p.components) c.fileCount = static_cast<int32_t>(c.files.size());
  p.componentCount = static_cast<int32_t>(p.components.size());
  p.picture = picture_;
  p.pictureSize = ToI32(picture_.size());
  return p;
}

std::vector<DirectoryChunk> ArchivePacker::directoryChunks(int32_t archiveStart) const {
  const SetupProfile p = layOutProfile(archiveStart);

  // build's damage switches assume this counts chunk is chunks[0] and the profile chunk chunks[1].
  DirectoryChunk counts;
  counts.header.chunkType = DirectoryChunkHeader::kComponentCounts;
  counts.header.count = p.componentCount;
  counts.header.pictureSize = p.pictureSize;
  records::RecordWriter cw;
  for (const auto& c : p.components) cw.i32(c.fileCount);
  if (p.components.empty()) cw.i32(0);  // a count of 0 is still read as one integer
  counts.data = cw.take();

  DirectoryChunk record;
  record.header.chunkType = DirectoryChunkHeader::kProfile;
  record.header.count = p.componentCount;
  records::RecordWriter pw;
  pkstub::WriteSetupProfile(pw, p);
  record.data = pw.take();

  std::vector<DirectoryChunk> chunks{std::move(counts), std::move(record)};
  AssignChunkPositions(chunks);
  return chunks;
}

std::vector<uint8_t> ArchivePacker::build(std::span<const uint8_t> stub, const Damage& damage) const {
  // A 1000-byte stub puts the data area at 1001; an empty stub puts it at 1.
  const int32_t archiveStart = ToI32(stub.size() + 1);
  std::vector<uint8_t> out(stub.begin(), stub.end());
  for (const auto& m : members_) out.insert(out.end(), m.stored.begin(), m.stored.end());
  // With 500 member bytes behind that stub, dataSize is 500 and directoryPos below is 1501, so
  // archiveStart + dataSize equals directoryPos, as the launcher's ArchiveWhole requires.
  const uint64_t dataSize = out.size() - stub.size();
  if (damage.corruptMember && !members_.empty() && !members_[0].stored.empty())
    out[stub.size() + members_[0].stored.size() / 2] ^= 0x5A;

  std::vector<DirectoryChunk> chunks = directoryChunks(archiveStart);
  DirectoryChunkHeader& first = chunks[0].header;
  if (damage.countsNextPos) first.nextPos = *damage.countsNextPos;
  if (damage.componentCount) first.count = *damage.componentCount;
  // The counts chunk always holds at least four bytes, since an empty component list still writes
  // one integer.
  if (damage.firstFileCount) std::memcpy(chunks[0].data.data(), &*damage.firstFileCount, 4);
  if (damage.endChainAfterCounts) chunks[1].header.signature = 0;
  const std::vector<uint8_t> directory = SerializeChunks(chunks);
  std::vector<uint8_t> packed = pkstub::Deflate(directory);
  // The installer refuses packed directories under 100 bytes; a tiny profile
  // compresses below that, so it is stored uncompressed inside the stream.
  if (packed.size() < kMinPackedDirectory) packed = pkstub::Deflate(directory, 0);

  pkstub::ArchiveTrailer t;
  t.archiveStart = archiveStart;
  t.dataSize = ToI32(dataSize);
  t.directoryPos = ToI32(out.size() + 1);
  t.directorySize = ToI32(packed.size());
  if (damage.badSignature) t.signature = ~pkstub::ArchiveTrailer::kSignature;
  out.insert(out.end(), packed.begin(), packed.end());
  t.AppendTo(out);
  // A KVSETUP carries the sum of all of itself, which its launcher checks.
  if (!stub.empty()) {
    // The mark is written before summing, so it counts toward the sum; the sum is stored lowest
    // byte first, the order SumMatches reads it back.
    uint8_t* trailer = out.data() + out.size() - pkstub::ArchiveTrailer::kSize;
    std::memcpy(trailer + pkstub::kSumMarkAt, pkstub::kSumMark, sizeof pkstub::kSumMark);
    const uint64_t sum = pkstub::FileSum(out.data(), out.size());
    for (int i = 0; i < 8; ++i) trailer[pkstub::kSumAt + i] = static_cast<uint8_t>(sum >> (8 * i));
  }

  // Cutting comes after the sum, so a cut file keeps the uncut file's sum; a negative truncateBy
  // cuts nothing, and a cut beyond the length leaves an empty result.
  const uint64_t cut = static_cast<uint64_t>(std::max<int64_t>(damage.truncateBy, 0));
  out.resize(out.size() - std::min<uint64_t>(cut, out.size()));
  return out;
}

}  // namespace pkpack
