// Test support: lays out chunk chains of project bodies and catalogue object
// files, and breaks them on purpose.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/records/RecordFields.h"
#include "controls/project/ChunkHeader.h"

namespace kevor::testing {

using Bytes = std::vector<uint8_t>;

class ChainBuilder {
 public:
  // Where a chunk's NextPos points.
  enum class Next {
    Following,      // the next header, or the end of the chain for the last chunk
    Self,           // its own header position
    Length,         // the body length
    LengthPlusOne,  // the body length + 1
    Beyond,         // well past the end
    Zero,
  };
  // The project end (length + 1) or the catalogue object end (0).
  explicit ChainBuilder(Next end = Next::LengthPlusOne) : end_(end) {}

  // A chunk whose Count is the size of its data.
  ChainBuilder& chunk(uint8_t kind, Bytes data = {});
  // A chunk of `count` records or numbers.
  ChainBuilder& records(uint8_t kind, int32_t count, Bytes data);

  // Change the chunk added last.
  ChainBuilder& tag(int32_t v);
  ChainBuilder& mode(int32_t v);
  ChainBuilder& flag(int32_t v);
  ChainBuilder& count(int32_t v);
  ChainBuilder& dataPos(int32_t v);
  ChainBuilder& next(Next rule);
  ChainBuilder& nextPos(int32_t v);

  Bytes build() const;
  // Header positions (from 1) of the chunks as laid out.
  std::vector<int64_t> positions() const;

 private:
  struct Chunk {
    ChunkHeader header;
    Bytes data;
    std::optional<int32_t> dataPos, nextPos;
    std::optional<Next> next;
  };
  Chunk& last();
  std::vector<Chunk> chunks_;
  Next end_;
};

// Records back to back, as a chunk's table holds them.
template <class T>
Bytes Encode(const std::vector<T>& values) {
  records::RecordWriter w;
  WriteRecords(w, values);
  return w.take();
}

// Little-endian byte helpers for hand-assembled fixtures.
void PutU8(Bytes& b, uint8_t v);
void PutI16(Bytes& b, int16_t v);
void PutI32(Bytes& b, int32_t v);
void PutF32(Bytes& b, float v);
void PutString(Bytes& b, const std::string& ansi);  // 16-bit length, bytes as given
void PutArrayPrefix(Bytes& b, uint32_t count, int32_t lowerBound = 1);
void PutFill(Bytes& b, size_t n, uint8_t v);
Bytes Concat(std::initializer_list<Bytes> parts);

// Small payloads made in code.
Bytes TextXMesh();          // a DirectX text .x file with one square mesh
Bytes Bitmap2x2();          // a 24-bit Windows bitmap of 2 x 2 pixels
Bytes PlaceableMetafile();  // a placeable Windows metafile with one rectangle

}  // namespace kevor::testing
