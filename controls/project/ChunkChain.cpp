#include "controls/project/ChunkChain.h"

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
    if (!ChainGoesOn(format, chunk.header.NextPos, chunk.position, length)) return;
    chunk.position = chunk.header.NextPos;
  }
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
