/*
 * Serialises indexed images into Windows bitmap, icon, cursor and placeable-metafile byte streams
 * in memory. Bytes is a little-endian byte writer. ColourBits and MaskBits pack pixels into
 * bottom-up rows padded to four bytes, and PackedDib puts a 40-byte info header and palette in
 * front of them. IconDirectory writes the icon or cursor header, one 16-byte entry per image and
 * then the image blobs in the same order. PlaceableMetafileWithDib wraps a DIB in a single
 * stretched-bitmap record and patches the header's size fields once every record is written.
 */
#include "controls/widgets/ResourceFormats.h"

#include <algorithm>

namespace kevor::widgets {

namespace {

class Bytes {
 public:
  // Stores only the low byte; u16 and u32 build on it low byte first.
  void u8(uint32_t v) { b_.push_back(static_cast<uint8_t>(v)); }
  void u16(uint32_t v) {
    u8(v);
    u8(v >> 8);
  }
  void u32(uint32_t v) {
    u16(v);
    u16(v >> 16);
  }
  void append(const std::vector<uint8_t>& v) { b_.insert(b_.end(), v.begin(), v.end()); }
  void patchU32(size_t at, uint32_t v) {
    // Overwrites bytes already written, so at + 4 must not exceed size().
    for (int i = 0; i < 4; ++i) b_[at + i] = static_cast<uint8_t>(v >> (8 * i));
  }
  size_t size() const { return b_.size(); }
  std::vector<uint8_t> take() { return std::move(b_); }

 private:
  std::vector<uint8_t> b_;
};

// Rows round up to whole 32-bit words: width 5 at 4 bits is 20 bits, and (20 + 31) / 32 * 4 = 4
// bytes.
size_t Stride(int width, int bitCount) { return (static_cast<size_t>(width) * bitCount + 31) / 32 * 4; }

std::vector<uint8_t> ColourBits(const IndexedImage& img, int bitCount) {
  const size_t stride = Stride(img.width, bitCount);
  std::vector<uint8_t> bits(stride * img.height, 0);
  for (int y = 0; y < img.height; ++y) {
    // Bitmap rows are stored bottom-up, so image row 0 goes to the last stored row.
    uint8_t* row = bits.data() + stride * (img.height - 1 - y);
    for (int x = 0; x < img.width; ++x) {
      const unsigned v = img.pixels[static_cast<size_t>(y) * img.width + x] & ((1u << bitCount) - 1);
      const size_t bit = static_cast<size_t>(x) * bitCount;
      // Pixels fill each byte from its high bits: at 4 bits, x 0 shifts by 4 and x 1 by 0.
      row[bit / 8] |= static_cast<uint8_t>(v << (8 - bitCount - bit % 8));
    }
  }
  return bits;
}

std::vector<uint8_t> MaskBits(const IndexedImage& img) {
  const size_t stride = Stride(img.width, 1);
  std::vector<uint8_t> bits(stride * img.height, 0);
  for (int y = 0; y < img.height; ++y) {
    uint8_t* row = bits.data() + stride * (img.height - 1 - y);
    // A set bit marks a transparent pixel; pixel x takes bit 7 - x % 8 of byte x / 8.
    for (int x = 0; x < img.width; ++x)
      if (img.transparent[static_cast<size_t>(y) * img.width + x]) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  }
  return bits;
}

std::vector<uint8_t> IconImageBytes(const IconEntry& e) {
  // Height factor 2: an icon image declares twice its height, the colour bits followed by the
  // mask.
  std::vector<uint8_t> dib = PackedDib(*e.image, e.bitCount, 2);
  const std::vector<uint8_t> mask = MaskBits(*e.image);
  dib.insert(dib.end(), mask.begin(), mask.end());
  return dib;
}

std::vector<uint8_t> IconDirectory(uint16_t type, const std::vector<IconEntry>& entries,
                                   const std::vector<win32::POINT>& hotSpots) {
  Bytes b;
  b.u16(0);
  b.u16(type);
  b.u16(static_cast<uint32_t>(entries.size()));
  std::vector<std::vector<uint8_t>> images;
  for (const auto& e : entries) images.push_back(IconImageBytes(e));
  // Image data starts after the 6-byte header and one 16-byte entry per image; each entry's offset
  // then moves on by that image's size.
  uint32_t offset = static_cast<uint32_t>(6 + 16 * entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    const IndexedImage& img = *entries[i].image;
    // A size of 256 or more is written as 0, as is the colour count for 8 bits or more.
    b.u8(img.width >= 256 ? 0 : img.width);
    b.u8(img.height >= 256 ? 0 : img.height);
    b.u8(entries[i].bitCount >= 8 ? 0 : 1u << entries[i].bitCount);
    b.u8(0);
    // Cursors (type 2) write the hot spot where icons write planes and bit count; hotSpots needs
    // one point per entry.
    if (type == 2) {
      b.u16(hotSpots[i].x);
      b.u16(hotSpots[i].y);
    } else {
      b.u16(1);
      b.u16(entries[i].bitCount);
    }
    b.u32(static_cast<uint32_t>(images[i].size()));
    b.u32(offset);
    offset += static_cast<uint32_t>(images[i].size());
  }
  for (const auto& img : images) b.append(img);
  return b.take();
}

}  // namespace

std::vector<uint8_t> PackedDib(const IndexedImage& img, int bitCount, int heightFactor) {
  const std::vector<uint8_t> bits = ColourBits(img, bitCount);
  // The palette always has 2^bitCount entries; missing colours are written as 0 and any extra ones
  // are dropped.
  const uint32_t colours = 1u << bitCount;
  Bytes b;
  b.u32(40);
  b.u32(static_cast<uint32_t>(img.width));
  // The factor scales only the declared height; the image-size field below counts the colour bits
  // alone.
  b.u32(static_cast<uint32_t>(img.height * heightFactor));
  b.u16(1);
  b.u16(static_cast<uint32_t>(bitCount));
  b.u32(0);  // uncompressed
  b.u32(static_cast<uint32_t>(bits.size()));
  b.u32(3780);  // 96 per inch in pixels per metre
  b.u32(3780);
  b.u32(colours);
  b.u32(0);
  for (uint32_t i = 0; i < colours; ++i) {
    const uint32_t c = i < img.palette.size() ? img.palette[i] : 0;
    b.u8(c);        // blue
    b.u8(c >> 8);   // green
    b.u8(c >> 16);  // red
    b.u8(0);
  }
  b.append(bits);
  return b.take();
}

std::vector<uint8_t> PlaceableMetafileWithDib(int16_t width, int16_t height, const std::vector<uint8_t>& dib) {
  Bytes b;
  // Placeable header; its checksum is the XOR of the ten words before it.
  const uint16_t words[10] = {0xCDD7, 0x9AC6, 0, 0, 0, static_cast<uint16_t>(width), static_cast<uint16_t>(height),
                              96, 0, 0};
  uint16_t sum = 0;
  for (uint16_t w : words) {
    b.u16(w);
    sum ^= w;
  }
  b.u16(sum);

  // Start of the metafile header; the sizes patched below count 16-bit words from here, so the
  // placeable header is left out.
  const size_t headerAt = b.size();
  b.u16(1);       // in memory
  b.u16(9);       // header words
  b.u16(0x0300);  // version
  b.u32(0);       // file size in words, patched below
  b.u16(0);       // objects
  b.u32(0);       // largest record in words, patched below
  b.u16(0);

  uint32_t largest = 0;
  auto record = [&](uint16_t function, const std::vector<uint16_t>& params, const std::vector<uint8_t>& tail) {
    // Size in words: 3 for the size and function, one per parameter, and the tail rounded up to
    // whole words, padded by one byte when odd.
    const uint32_t words = static_cast<uint32_t>(3 + params.size() + (tail.size() + 1) / 2);
    largest = std::max(largest, words);
    b.u32(words);
    b.u16(function);
    for (uint16_t p : params) b.u16(p);
    b.append(tail);
    if (tail.size() % 2) b.u8(0);
  };
  const auto w = static_cast<uint16_t>(width), h = static_cast<uint16_t>(height);
  record(0x020B, {0, 0}, {});  // window origin (y, x)
  record(0x020C, {h, w}, {});  // window extent (y, x)
  // Stretched bitmap: rop, usage, source h, w, y, x, destination h, w, y, x.
  int32_t dibHeight = 0;
  // The source size is read back from the DIB's own header, width at byte 4 and height at byte 8,
  // little-endian.
  for (int i = 0; i < 4; ++i) dibHeight |= int32_t{dib[8 + i]} << (8 * i);
  int32_t dibWidth = 0;
  for (int i = 0; i < 4; ++i) dibWidth |= int32_t{dib[4 + i]} << (8 * i);
  // The destination is the full window extent, so the bitmap draws at width x height whatever its
  // own size.
  record(0x0F43,
         {0x0020, 0x00CC, 0, static_cast<uint16_t>(dibHeight), static_cast<uint16_t>(dibWidth), 0, 0, h, w, 0, 0},
         dib);
  record(0x0000, {}, {});  // end

  const uint32_t fileWords = static_cast<uint32_t>((b.size() - headerAt) / 2);
  // The offsets match the zeros written above: three words put the size at byte 6, and the size
  // plus the object count put the largest record at 12.
  b.patchU32(headerAt + 6, fileWords);
  b.patchU32(headerAt + 12, largest);
  return b.take();
}

// Icons use type 1 and need no hot spots.
std::vector<uint8_t> IconFile(const std::vector<IconEntry>& entries) { return IconDirectory(1, entries, {}); }

std::vector<uint8_t> CursorFile(const IconEntry& entry, win32::POINT hotSpot) {
  // A cursor file holds exactly one image and its hot spot.
  return IconDirectory(2, {entry}, {hotSpot});
}

}  // namespace kevor::widgets
