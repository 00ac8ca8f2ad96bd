/*
 * Parse and AppendTo keep the same field order, five 32-bit integers then the 100 reserved bytes,
 * 120 in all. AppendTo moves `out` into the writer and back, so the trailer lands after the bytes
 * already there.
 */
#include "common/setup_archive/ArchiveTrailer.h"

#include "common/records/RecordReader.h"
#include "common/records/RecordWriter.h"

namespace pkstub {

std::optional<ArchiveTrailer> ArchiveTrailer::Parse(std::span<const uint8_t> bytes) {
  if (bytes.size() != kSize) return std::nullopt;
  records::RecordReader r(bytes);
  ArchiveTrailer t;
  t.signature = r.i32();
  t.archiveStart = r.i32();
  t.dataSize = r.i32();
  t.directoryPos = r.i32();
  t.directorySize = r.i32();
  r.raw(t.reserved);
  return t;
}

void ArchiveTrailer::AppendTo(std::vector<uint8_t>& out) const {
  records::RecordWriter w(std::move(out));
  w.i32(signature);
  w.i32(archiveStart);
  w.i32(dataSize);
  w.i32(directoryPos);
  w.i32(directorySize);
  w.raw(reserved);
  out = w.take();
}

}  // namespace pkstub
