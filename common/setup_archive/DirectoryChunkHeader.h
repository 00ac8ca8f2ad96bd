// The 32-byte header of each chunk in the inflated setup directory.
#pragma once

#include <cstdint>

namespace records {
class RecordReader;
class RecordWriter;
}  // namespace records

namespace pkstub {

struct DirectoryChunkHeader {
  static constexpr uint32_t kSize = 32;
  static constexpr int32_t kChain = 1;  // any other signature ends the chain
  enum Type : int32_t { kComponentCounts = 1, kProfile = 2 };

  int32_t signature = kChain;
  int32_t chunkType = 0;
  int32_t count = 0;
  int32_t dataPos = 0;  // from 1, inside the inflated directory
  int32_t nextPos = 0;  // from 1; the last chunk holds the length + 1
  int32_t pictureSize = 0;

  static DirectoryChunkHeader Read(records::RecordReader& r);
  void Write(records::RecordWriter& w) const;
};

}  // namespace pkstub
