/*
 * Read and Write mirror each other: six 32-bit integers, then 8 reserved bytes that are skipped on
 * reading and written as zeros. Read does not check the reader, so the caller tests its ok()
 * afterwards.
 */
#include "common/setup_archive/DirectoryChunkHeader.h"

#include "common/records/RecordReader.h"
#include "common/records/RecordWriter.h"

namespace pkstub {

namespace {
constexpr uint64_t kReservedBytes = 8;
}

DirectoryChunkHeader DirectoryChunkHeader::Read(records::RecordReader& r) {
  DirectoryChunkHeader h;
  h.signature = r.i32();
  h.chunkType = r.i32();
  h.count = r.i32();
  h.dataPos = r.i32();
  h.nextPos = r.i32();
  h.pictureSize = r.i32();
  r.skip(kReservedBytes);
  return h;
}

void DirectoryChunkHeader::Write(records::RecordWriter& w) const {
  w.i32(signature);
  w.i32(chunkType);
  w.i32(count);
  w.i32(dataPos);
  w.i32(nextPos);
  w.i32(pictureSize);
  w.zeros(kReservedBytes);
}

}  // namespace pkstub
