/*
 * Builds chunk chains in memory for reader tests. chunk and records append a header with its data,
 * and the setters patch the entry added last. build lays every entry out back to back, with
 * positions counted from 1, and fills DataPos and NextPos from that layout unless a setter fixed
 * them. The free Put helpers append little-endian values for hand-built records, and the three
 * payload makers return small files in well-known formats.
 */
#include "controls/project/tests/ChainBuilder.h"

#include <cstring>

#include "common/records/RecordWriter.h"

namespace kevor::testing {

// Count defaults to the byte count, so a 10-byte chunk says Count 10; records() is the way to give
// a record count instead.
ChainBuilder& ChainBuilder::chunk(uint8_t kind, Bytes data) {
  const auto count = static_cast<int32_t>(data.size());
  return records(kind, count, std::move(data));
}

ChainBuilder& ChainBuilder::records(uint8_t kind, int32_t count, Bytes data) {
  Chunk c;
  c.header.Kind = kind;
  c.header.Count = count;
  c.data = std::move(data);
  chunks_.push_back(std::move(c));
  return *this;
}

// Each setter must follow at least one chunk or records call, since back() on an empty vector is
// undefined.
ChainBuilder::Chunk& ChainBuilder::last() { return chunks_.back(); }
ChainBuilder& ChainBuilder::tag(int32_t v) { last().header.Tag = v; return *this; }
ChainBuilder& ChainBuilder::mode(int32_t v) { last().header.Mode = v; return *this; }
ChainBuilder& ChainBuilder::flag(int32_t v) { last().header.Flag = v; return *this; }
ChainBuilder& ChainBuilder::count(int32_t v) { last().header.Count = v; return *this; }
ChainBuilder& ChainBuilder::dataPos(int32_t v) { last().dataPos = v; return *this; }
ChainBuilder& ChainBuilder::next(Next rule) { last().next = rule; return *this; }
ChainBuilder& ChainBuilder::nextPos(int32_t v) { last().nextPos = v; return *this; }

// Each header sits right after the previous header and its data: two 5-byte chunks with a kSize of
// 25 give {1, 31}.
std::vector<int64_t> ChainBuilder::positions() const {
  std::vector<int64_t> out;
  int64_t p = 1;
  for (const auto& c : chunks_) {
    out.push_back(p);
    p += static_cast<int64_t>(ChunkHeader::kSize + c.data.size());
  }
  return out;
}

Bytes ChainBuilder::build() const {
  const auto at = positions();
  int64_t length = 0;
  // The body length, 60 in that example; the end rules below point at it or near it.
  for (const auto& c : chunks_) length += static_cast<int64_t>(ChunkHeader::kSize + c.data.size());
  records::RecordWriter w;
  for (size_t i = 0; i < chunks_.size(); ++i) {
    const Chunk& c = chunks_[i];
    ChunkHeader h = c.header;
    // By default the data starts right after the chunk's own header, at 26 for the chunk at 1.
    h.DataPos = c.dataPos.value_or(static_cast<int32_t>(at[i] + ChunkHeader::kSize));
    const bool isLast = i + 1 == chunks_.size();
    // Unless next() chose a rule, inner chunks point at their successor and the last one takes the
    // constructor's end rule: 61 for the 60-byte example under LengthPlusOne, 0 under Zero.
    Next rule = c.next.value_or(isLast ? end_ : Next::Following);
    int64_t next = 0;
    switch (rule) {
      // The last chunk has no successor, so Following points just past the body, the same as
      // LengthPlusOne.
      case Next::Following: next = isLast ? length + 1 : at[i + 1]; break;
      case Next::Self: next = at[i]; break;
      case Next::Length: next = length; break;
      case Next::LengthPlusOne: next = length + 1; break;
      case Next::Beyond: next = length + 1000; break;
      case Next::Zero: next = 0; break;
    }
    // An explicit nextPos() wins over any rule; otherwise the int64 target is narrowed to int32.
    h.NextPos = c.nextPos.value_or(static_cast<int32_t>(next));
    WriteRecord(w, h);
    w.bytes(c.data);
  }
  return w.take();
}

void PutU8(Bytes& b, uint8_t v) { b.push_back(v); }
void PutI16(Bytes& b, int16_t v) {
  // Low byte first: 0x0102 appends 02 then 01, and negative values go in as their unsigned bit
  // pattern.
  for (int i = 0; i < 2; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> (8 * i)));
}
void PutI32(Bytes& b, int32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}
void PutF32(Bytes& b, float v) {
  uint32_t bits;
  // Copies the float's bits instead of converting its value, so 150.0f appends 00 00 16 43.
  std::memcpy(&bits, &v, 4);
  PutI32(b, static_cast<int32_t>(bits));
}
void PutString(Bytes& b, const std::string& ansi) {
  // The length is the byte count narrowed to 16 bits, and the bytes follow unchanged with no
  // terminator.
  PutI16(b, static_cast<int16_t>(ansi.size()));
  b.insert(b.end(), ansi.begin(), ansi.end());
}
void PutArrayPrefix(Bytes& b, uint32_t count, int32_t lowerBound) {
  // A one-dimensional prefix: a 16-bit dimension count, then the element count and the lower
  // bound.
  PutI16(b, 1);
  PutI32(b, static_cast<int32_t>(count));
  PutI32(b, lowerBound);
}
void PutFill(Bytes& b, size_t n, uint8_t v) { b.insert(b.end(), n, v); }
Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  // Parts are appended in the order listed.
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Bytes TextXMesh() {
  // The header names version 3.2 in text form with 64-bit floats; the mesh gives the 4 corners of
  // a unit square and 2 triangles over them.
  const std::string x =
      "xof 0302txt 0064\n"
      "Mesh Square {\n"
      " 4;\n"
      " 0.0;0.0;0.0;,\n"
      " 1.0;0.0;0.0;,\n"
      " 1.0;1.0;0.0;,\n"
      " 0.0;1.0;0.0;;\n"
      " 2;\n"
      " 3;0,1,2;,\n"
      " 3;0,2,3;;\n"
      "}\n";
  return Bytes(x.begin(), x.end());
}

Bytes Bitmap2x2() {
  Bytes b;
  // File header, then the 40-byte info header; rows of 6 bytes padded to 8, bottom row first.
  b.push_back('B');
  b.push_back('M');
  // File size: the 14-byte file header, the 40-byte info header and 16 bytes of pixels.
  PutI32(b, 14 + 40 + 16);
  PutI32(b, 0);
  // Offset of the pixel data, right after both headers.
  PutI32(b, 14 + 40);
  // Info header size, then width 2, height 2 (positive, so rows run bottom up), one plane and 24
  // bits per pixel.
  PutI32(b, 40);
  PutI32(b, 2);
  PutI32(b, 2);
  PutI16(b, 1);
  PutI16(b, 24);
  // No compression, 16 bytes of image, 2835 pixels per metre both ways, and no palette entries.
  PutI32(b, 0);
  PutI32(b, 16);
  PutI32(b, 2835);
  PutI32(b, 2835);
  PutI32(b, 0);
  PutI32(b, 0);
  const Bytes bottom = {0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0};  // blue, white (BGR)
  const Bytes top = {0, 0, 0xFF, 0, 0xFF, 0, 0, 0};           // red, green
  b.insert(b.end(), bottom.begin(), bottom.end());
  b.insert(b.end(), top.begin(), top.end());
  return b;
}

Bytes PlaceableMetafile() {
  Bytes b;
  // The placeable header: key, handle, a bounding box from 0 to 100 both ways, 1440 units per inch
  // and a reserved double word.
  const int16_t words[] = {
      static_cast<int16_t>(0xCDD7), static_cast<int16_t>(0x9AC6),  // key
      0,                                                             // handle
      0, 0, 100, 100,                                                // bounds
      1440,                                                          // units per inch
      0, 0,                                                          // reserved
  };
  // The checksum is the XOR of the ten preceding words and is written as the eleventh.
  uint16_t checksum = 0;
  for (int16_t w : words) {
    PutI16(b, w);
    checksum ^= static_cast<uint16_t>(w);
  }
  PutI16(b, static_cast<int16_t>(checksum));
  // Metafile header: in memory, 9 words, version 3.0, size in words, no
  // objects, largest record, no parameters.
  PutI16(b, 1);
  PutI16(b, 9);
  PutI16(b, 0x0300);
  // Size of the whole metafile in words: 9 for the header, 7 for the rectangle record and 3 for
  // the end record.
  PutI32(b, 9 + 7 + 3);
  PutI16(b, 0);
  PutI32(b, 7);
  PutI16(b, 0);
  // Rectangle (bottom, right, top, left), then the end record.
  PutI32(b, 7);
  // Function number of the rectangle record; its four coordinates follow.
  PutI16(b, 0x041B);
  for (int16_t v : {int16_t{90}, int16_t{90}, int16_t{10}, int16_t{10}}) PutI16(b, v);
  // The end record: 3 words long, with function 0.
  PutI32(b, 3);
  PutI16(b, 0);
  return b;
}

}  // namespace kevor::testing
