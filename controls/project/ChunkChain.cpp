/*
 * Follows the header chain from position 1 for as long as kinds are known and positions rise, so a
 * chain that loops still ends. ChainBudget caps the chunk data one walk reads by cutting each
 * reader off where the budget ends. ChunkData and ChunkBytes read with no budget.
 */
#include "controls/project/ChunkChain.h"

#include <algorithm>

namespace kevor {

bool IsChainKind(ChainFormat format, uint8_t kind) {
  if (format == ChainFormat::Project) return kind >= 'd' && kind <= 'l';
  return kind >= 1 && kind <= 30;
}

bool ChainGoesOn(ChainFormat format, int64_t nextPos, int64_t position, int64_t length) {
  if (nextPos <= position) return false;
  // The project reader stops at a NextPos equal to the length; the object
  // reader still follows it.
  return format == ChainFormat::Project ? nextPos < length : nextPos <= length;
}

void WalkChain(std::span<const uint8_t> body, ChainFormat format,
               const std::function<bool(const ChainChunk&)>& visit) {
  const auto length = static_cast<int64_t>(body.size());
  ChainChunk chunk;
  chunk.position = 1;
  for (;;) {
    records::RecordReader r(body);
    if (!r.seekPosition(chunk.position) || !ReadRecord(r, chunk.header)) return;
    if (!IsChainKind(format, chunk.header.Kind)) return;
    if (!visit(chunk)) return;
    // A header that points back, or at itself, ends the walk: a header at 40 naming 40 or 12 stops
    // here.
    if (!ChainGoesOn(format, chunk.header.NextPos, chunk.position, length)) return;
    chunk.position = chunk.header.NextPos;
  }
}

bool ChainBudget::read(const ChunkHeader& h, const std::function<bool(records::RecordReader&)>& read) {
  // DataPos counts from 1, and a DataPos just past the end passes this check, so a read of zero
  // bytes there can succeed.
  if (h.DataPos < 1 || static_cast<uint64_t>(h.DataPos) - 1 > body_.size()) return false;
  const uint64_t start = static_cast<uint64_t>(h.DataPos) - 1;
  // For a body of 100 bytes with limit 200, used 150 and start 10, end = min(100, 60) = 60, which
  // leaves 50 bytes readable.
  const uint64_t end = std::min<uint64_t>(body_.size(), start + (limit_ - used_));
  records::RecordReader r(body_.first(end));
  if (!r.seek(start)) return false;
  const bool ok = read(r) && r.ok();
  // Only the bytes the reader moved past are charged, and this happens even when `read` fails.
  used_ += r.offset() - start;
  return ok;
}

std::optional<std::span<const uint8_t>> ChainBudget::bytes(const ChunkHeader& h, uint64_t count) {
  std::span<const uint8_t> out;
  if (!read(h, [&](records::RecordReader& r) {
        out = r.bytes(count);
        return r.ok();
      }))
    return std::nullopt;
  return out;
}

records::RecordReader ChunkData(std::span<const uint8_t> body, const ChunkHeader& h) {
  records::RecordReader r(body);
  r.seekPosition(h.DataPos);
  return r;
}

std::optional<std::span<const uint8_t>> ChunkBytes(std::span<const uint8_t> body, const ChunkHeader& h,
                                                   uint64_t count) {
  records::RecordReader r = ChunkData(body, h);
  auto b = r.bytes(count);
  if (!r.ok()) return std::nullopt;
  return b;
}

}  // namespace kevor
