/*
 * Reads and writes the 25-byte chunk header field by field, a u8 kind then six i32 values, in the
 * same order on both sides.
 */
#include "controls/project/ChunkHeader.h"

#include <cstring>

namespace kevor {

bool ReadRecord(records::RecordReader& r, ChunkHeader& h) {
  h.Kind = r.u8();
  h.DataPos = r.i32();
  h.Count = r.i32();
  h.NextPos = r.i32();
  h.Tag = r.i32();
  h.Mode = r.i32();
  h.Flag = r.i32();
  return r.ok();
}

void WriteRecord(records::RecordWriter& w, const ChunkHeader& h) {
  w.u8(h.Kind);
  w.i32(h.DataPos);
  w.i32(h.Count);
  w.i32(h.NextPos);
  w.i32(h.Tag);
  w.i32(h.Mode);
  w.i32(h.Flag);
}

std::array<uint8_t, ChunkHeader::kSize> EncodeChunkHeader(const ChunkHeader& h) {
  records::RecordWriter w;
  WriteRecord(w, h);
  std::array<uint8_t, ChunkHeader::kSize> out{};
  // The writer holds 1 + 6 x 4 = 25 bytes here, so out.size() bytes cover the whole header.
  std::memcpy(out.data(), w.data().data(), out.size());
  return out;
}

}  // namespace kevor
