/*
 * Reads and writes the bitmap file form. Decoding checks the "BM" signature, reads the bits offset
 * from the 14-byte file header, and hands the rest to the DIB header parser and bits decoder.
 * Encoding writes both headers and the pixel rows itself.
 */
#include "platform/pictures/BmpCodec.h"

#include "platform/pictures/ByteReader.h"
#include "platform/pictures/Dib.h"

namespace pictures {
namespace {

constexpr size_t kFileHeader = 14;

void Put16(std::vector<uint8_t>& o, uint16_t v) {
  o.push_back(static_cast<uint8_t>(v));
  o.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& o, uint32_t v) {
  Put16(o, static_cast<uint16_t>(v));
  Put16(o, static_cast<uint16_t>(v >> 16));
}

}  // namespace

bool LooksLikeBmp(std::span<const uint8_t> data) {
  return data.size() >= 2 && data[0] == 'B' && data[1] == 'M';
}

Status DecodeBmp(std::span<const uint8_t> file, Image& out, const DecodeLimits& limits) {
  if (!LooksLikeBmp(file)) return Status::UnknownFormat;
  if (file.size() < kFileHeader + 4) return Status::Truncated;
  ByteReader r(file);
  // The bits offset sits at byte 10, after the signature, the file size and four reserved bytes.
  r.skip(10);
  uint32_t offBits = r.u32();
  auto dib = file.subspan(kFileHeader);
  DibHeader h;
  Status s = ParseDibHeader(dib, h, limits);
  if (s != Status::Ok) return s;
  // A zero offset means the bits follow the colour table.
  size_t bitsAt = offBits == 0 ? kFileHeader + h.tableEnd : offBits;
  // The bits may not start inside the file or DIB header, nor past the end of the file.
  if (bitsAt < kFileHeader + h.headerSize) return Status::Corrupt;
  if (bitsAt > file.size()) return Status::Truncated;
  return DecodeDibBits(h, file.subspan(bitsAt), out);
}

std::vector<uint8_t> EncodeBmp24(const Image& image) {
  const uint32_t w = static_cast<uint32_t>(image.width()), h = static_cast<uint32_t>(image.height());
  // Rows are padded to a multiple of four bytes: 5 pixels take 15 bytes and are stored in 16.
  const uint32_t stride = (w * 3 + 3) / 4 * 4;
  const uint32_t imageSize = stride * h;
  const uint32_t offBits = kFileHeader + 40;
  std::vector<uint8_t> o;
  o.reserve(offBits + imageSize);
  o.push_back('B');
  o.push_back('M');
  Put32(o, offBits + imageSize);
  Put32(o, 0);
  Put32(o, offBits);
  Put32(o, 40);
  Put32(o, w);
  Put32(o, h);
  Put16(o, 1);
  Put16(o, 24);
  Put32(o, kBiRgb);
  Put32(o, imageSize);
  Put32(o, 3780);  // 96 dots per inch in dots per metre
  Put32(o, 3780);
  Put32(o, 0);
  Put32(o, 0);
  // Zero fill leaves the padding bytes of every row zero.
  o.resize(offBits + imageSize, 0);
  uint8_t* out = o.data() + offBits;
  // The first row written is the picture's bottom one. Each pixel goes out as blue, green, red,
  // and its top byte is dropped.
  for (uint32_t y = h; y-- > 0; out += stride) {
    const uint32_t* row = image.row(static_cast<int32_t>(y));
    for (uint32_t x = 0; x < w; ++x) {
      out[3 * x] = static_cast<uint8_t>(row[x]);
      out[3 * x + 1] = static_cast<uint8_t>(row[x] >> 8);
      out[3 * x + 2] = static_cast<uint8_t>(row[x] >> 16);
    }
  }
  return o;
}

}  // namespace pictures
