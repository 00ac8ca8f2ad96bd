// The 25-byte header in front of every chunk of a project body and of a
// catalogue object file.
#pragma once

#include <array>
#include <cstdint>

#include "common/records/RecordFields.h"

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

  template <class Io, class Self>
  static void Fields(Io& io, Self& v) {
    io(v.Kind, v.DataPos, v.Count, v.NextPos, v.Tag, v.Mode, v.Flag);
  }
  bool operator==(const ChunkHeader&) const = default;
};

inline std::array<uint8_t, ChunkHeader::kSize> EncodeChunkHeader(const ChunkHeader& h) {
  records::RecordWriter w;
  WriteRecord(w, h);
  std::array<uint8_t, ChunkHeader::kSize> out{};
  std::copy(w.data().begin(), w.data().end(), out.begin());
  return out;
}

}  // namespace kevor
