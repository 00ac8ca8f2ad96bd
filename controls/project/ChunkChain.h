// Walking the chunk chain of a project body or a catalogue object file.
// The two formats share the header and differ in which kinds they know and
// in where the chain ends.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "common/records/RecordReader.h"
#include "controls/project/ChunkHeader.h"

namespace kevor {

enum class ChainFormat {
  Project,          // kinds 'd' to 'l'; the last chunk points at the length + 1
  CatalogueObject,  // kinds 1 to 30; the last chunk points at 0 or past the length
};

struct ChainChunk {
  int64_t position = 0;  // of the header, from 1
  ChunkHeader header;
};

// Whether a header of this kind is handled; any other kind ends the walk at
// once, without its chunk.
bool IsChainKind(ChainFormat format, uint8_t kind);

// Whether the walk goes on to `nextPos` after the chunk whose header stands
// at `position`, in a body of `length` bytes. Headers stand at strictly rising
// positions, so no header is read twice.
bool ChainGoesOn(ChainFormat format, int64_t nextPos, int64_t position, int64_t length);

// Calls `visit` for every chunk in chain order, from position 1. `visit`
// returns false when the chunk's data does not fit, which ends the walk. A
// header that is not all in the body ends it too.
void WalkChain(std::span<const uint8_t> body, ChainFormat format,
               const std::function<bool(const ChainChunk&)>& visit);

// Chunks may share their data, but one walk reads no more chunk data than
// this many times the body: a chain of headers that all point at one large
// table would otherwise cost headers x table. A file laid out by the writer
// reads each byte once.
inline constexpr uint64_t kChainWorkFactor = 2;

// The chunk data one walk has read, against kChainWorkFactor x the body.
// Readers end where the budget does, so counts are checked against what is
// left of it and a chunk whose data runs past it does not fit.
class ChainBudget {
 public:
  explicit ChainBudget(std::span<const uint8_t> body) : body_(body), limit_(kChainWorkFactor * body.size()) {}

  // Runs `read` on a reader at the chunk's data and charges what it took.
  // False when `DataPos` is outside the body or `read` returns false.
  bool read(const ChunkHeader& h, const std::function<bool(records::RecordReader&)>& read);
  // The `count` bytes at the chunk's data, charged; nothing when they are not
  // all in the body or in the budget.
  std::optional<std::span<const uint8_t>> bytes(const ChunkHeader& h, uint64_t count);

  uint64_t used() const { return used_; }
  uint64_t limit() const { return limit_; }

 private:
  std::span<const uint8_t> body_;
  uint64_t limit_;
  uint64_t used_ = 0;
};

// A reader placed at the chunk's data; failed when `DataPos` is outside the body.
records::RecordReader ChunkData(std::span<const uint8_t> body, const ChunkHeader& h);
// The `count` bytes at the chunk's data, or nothing when they are not all in the body.
std::optional<std::span<const uint8_t>> ChunkBytes(std::span<const uint8_t> body, const ChunkHeader& h,
                                                   uint64_t count);

}  // namespace kevor
