// The 25-byte header in front of every chunk of a project body and of a
// catalogue object file.
#pragma once

#include <array>
#include <cstdint>

#include "common/records/RecordReader.h"
#include "common/records/RecordWriter.h"

namespace kevor {

struct ChunkHeader {
  static constexpr uint64_t kSize = 25;

  uint8_t Kind = 0;
  int32_t DataPos = 0;  // from 1
  int32_t Count = 0;
  int32_t NextPos = 0;  // from 1
  int32_t Tag = 0;
  int32_t Mode = 0;
  int32_t Flag = 0;

  bool operator==(const ChunkHeader&) const = default;
};

bool ReadRecord(records::RecordReader& r, ChunkHeader& h);
void WriteRecord(records::RecordWriter& w, const ChunkHeader& h);
std::array<uint8_t, ChunkHeader::kSize> EncodeChunkHeader(const ChunkHeader& h);

}  // namespace kevor
