/*
 * Parses a device-independent bitmap header of core, OS/2 or info form, up to the v5 size, into a
 * DibHeader with its masks and palette, then decodes the pixel bits into an Image. ParseDibHeader
 * must run first: it checks depth, size limits and compression, and records where the header and
 * colour table end. Uncompressed bits are decoded row by row. RLE4 and RLE8 bits are walked once
 * to check them and a second time to paint.
 */
#include "platform/pictures/Dib.h"

#include <algorithm>
#include <bit>

#include "platform/pictures/ByteReader.h"

namespace pictures {
namespace {

constexpr uint32_t kCoreHeader = 12;
constexpr uint32_t kInfoHeader = 40;
constexpr uint32_t kOs2Header = 64;
constexpr uint32_t kMaxHeader = 124;  // v5

bool DepthSupported(uint16_t bits) {
  return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// One colour channel of a bit-field pixel, scaled to 8 bits.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  uint32_t max = 0;

  // Stores the mask's trailing-zero shift and its value after shifting, which must be contiguous
  // ones. For 0x7C00 that gives shift 10 and max 31. The mask 0x5 is refused, since 5 & 6 is 4. A
  // zero mask is allowed and reads as 0.
  static bool make(uint32_t mask, Channel& c) {
    c.mask = mask;
    if (mask == 0) return true;
    c.shift = std::countr_zero(mask);
    uint32_t v = mask >> c.shift;
    if ((v & (v + 1)) != 0) return false;  // holes in the mask
    c.max = v;
    return true;
  }
  uint8_t get(uint32_t pixel) const {
    if (mask == 0) return 0;
    uint64_t v = (pixel & mask) >> shift;
    // Rounds to the nearest 8-bit value: with max 31, an input of 16 gives (4080 + 15) / 31 = 132,
    // and 31 gives 255.
    return static_cast<uint8_t>((v * 255 + max / 2) / max);
  }
};

// With plain RGB coding, 16-bit pixels read as 5-5-5 and 32-bit pixels as 8-8-8, with no alpha
// mask.
Status DefaultMasks(DibHeader& h) {
  if (h.bitCount == 16) {
    h.masks[0] = 0x7C00, h.masks[1] = 0x03E0, h.masks[2] = 0x001F;
  } else if (h.bitCount == 32) {
    h.masks[0] = 0x00FF0000, h.masks[1] = 0x0000FF00, h.masks[2] = 0x000000FF;
  }
  return Status::Ok;
}

// Run-length coding needs its matching depth and bottom-up rows, and bit fields need 16 or 32
// bits. Any other coding is unsupported.
Status CheckCompression(DibHeader& h) {
  switch (h.compression) {
    case kBiRgb:
      return DefaultMasks(h);
    case kBiRle8:
      if (h.bitCount != 8 || h.topDown) return Status::Corrupt;
      return Status::Ok;
    case kBiRle4:
      if (h.bitCount != 4 || h.topDown) return Status::Corrupt;
      return Status::Ok;
    case kBiBitfields:
    case kBiAlphaBitfields:
      if (h.bitCount != 16 && h.bitCount != 32) return Status::Corrupt;
      return Status::Ok;
    default:
      return Status::Unsupported;
  }
}

}  // namespace

Status ParseDibHeader(std::span<const uint8_t> dib, DibHeader& h, const DecodeLimits& limits,
                      int heightScale) {
  h = DibHeader{};
  ByteReader r(dib);
  h.headerSize = r.u32();
  if (r.failed()) return Status::Truncated;
  // A 12-byte core header holds 16-bit unsigned sizes. Any other header must be 16 to 124 bytes
  // long and lie wholly inside the data.
  bool core = h.headerSize == kCoreHeader;
  if (!core && (h.headerSize < 16 || h.headerSize > kMaxHeader)) return Status::Corrupt;
  if (h.headerSize > dib.size()) return Status::Truncated;

  // Kept in 64 bits, so negating the most negative 32-bit height below does not overflow.
  int64_t height = 0;
  if (core) {
    h.width = r.u16();
    height = r.u16();
  } else {
    h.width = r.i32();
    height = r.i32();
  }
  if (r.u16() != 1) return Status::Corrupt;  // planes
  h.bitCount = r.u16();
  if (!core) {
    // Fields an OS/2 header may leave out read as zero.
    auto field = [&](size_t offset) -> uint32_t {
      // Each field is read with its own reader at its offset from the header start, so reading it
      // does not move r.
      if (offset + 4 > h.headerSize) return 0;
      ByteReader f(dib);
      f.seek(offset);
      return f.u32();
    };
    h.compression = field(16);
    uint32_t clrUsed = field(32);
    // Non-core headers shorter than 40 bytes, or exactly 64 bytes, count as OS/2 forms.
    bool os2 = h.headerSize == kOs2Header || (h.headerSize < kInfoHeader);
    if (os2 && h.compression >= kBiBitfields) return Status::Unsupported;  // Huffman, RLE24
    // Headers of 52 bytes or more carry the colour masks at offset 40; at 56 bytes or more the
    // alpha mask follows them.
    if (h.headerSize >= 56) {
      for (int i = 0; i < 4; ++i) h.masks[i] = field(40 + 4 * i);
    } else if (h.headerSize >= 52) {
      for (int i = 0; i < 3; ++i) h.masks[i] = field(40 + 4 * i);
    }
    r.seek(h.headerSize);
    // A 40-byte info header keeps its bit-field masks just after itself: three, or four with
    // alpha.
    if (h.headerSize == kInfoHeader && (h.compression == kBiBitfields || h.compression == kBiAlphaBitfields)) {
      int n = h.compression == kBiBitfields ? 3 : 4;
      for (int i = 0; i < n; ++i) h.masks[i] = r.u32();
    }
    if (height < 0) {
      h.topDown = true;
      height = -height;
    }
    if (!DepthSupported(h.bitCount)) return Status::Unsupported;
    uint64_t entries = clrUsed;
    // A zero count means a full table for palette depths, so 8 bits give 256 entries.
    if (h.bitCount <= 8 && entries == 0) entries = uint64_t{1} << h.bitCount;
    // The table may be longer than the depth needs; only the usable part is kept.
    if (entries * 4 > r.remaining()) return Status::Truncated;
    // Entries are 4 bytes each, and their fourth byte is replaced by full alpha. With 8 bits and a
    // count of 300, all 1200 bytes are read but only 256 entries are kept; depths above 8 keep
    // none.
    uint64_t keep = h.bitCount <= 8 ? std::min<uint64_t>(entries, uint64_t{1} << h.bitCount) : 0;
    h.palette.reserve(keep);
    for (uint64_t i = 0; i < entries; ++i) {
      uint32_t q = r.u32();
      if (i < keep) h.palette.push_back(0xFF000000u | (q & 0x00FFFFFFu));
    }
  } else {
    // Core headers allow palette depths and 24 bits only, each with 3-byte entries and a full
    // table.
    if (!DepthSupported(h.bitCount) || h.bitCount > 24 || h.bitCount == 16) return Status::Unsupported;
    if (h.bitCount <= 8) {
      size_t entries = size_t{1} << h.bitCount;
      if (entries * 3 > r.remaining()) return Status::Truncated;
      for (size_t i = 0; i < entries; ++i) {
        uint8_t b = r.u8(), g = r.u8(), rr = r.u8();
        h.palette.push_back(Argb(rr, g, b));
      }
    }
  }
  if (r.failed()) return Status::Truncated;
  // The offset just past the header, masks and colour table, counted from the start of the DIB;
  // DecodePackedDib takes the bits from here.
  h.tableEnd = r.pos();

  // With a heightScale of 2, a stored height of 64 becomes 32.
  if (heightScale > 1) height /= heightScale;
  if (h.width <= 0 || height <= 0) return Status::Corrupt;
  if (!limits.allows(h.width, height)) return Status::TooLarge;
  h.height = static_cast<int32_t>(height);
  return CheckCompression(h);
}

namespace {

uint32_t PaletteColour(const DibHeader& h, uint32_t index) {
  return index < h.palette.size() ? h.palette[index] : kOpaque;
}

// Row y of the picture (top = 0) as stored: bottom-up unless topDown.
int32_t StoredRow(const DibHeader& h, int32_t y) { return h.topDown ? y : h.height - 1 - y; }

Status DecodeUncompressed(const DibHeader& h, std::span<const uint8_t> bits, Image& out,
                          DibDecodeOptions options) {
  uint64_t stride = h.stride();
  // Bytes a row's pixels fill without padding: 3 pixels at 4 bits use 12 bits, so 2 bytes.
  uint64_t used = (uint64_t{static_cast<uint32_t>(h.width)} * h.bitCount + 7) / 8;
  // The last stored row may lack its padding.
  if (stride * (h.height - 1) + used > bits.size()) return Status::Truncated;

  Channel ch[4];
  if (h.bitCount == 16 || h.bitCount == 32) {
    for (int i = 0; i < 4; ++i)
      if (!Channel::make(h.masks[i], ch[i])) return Status::Corrupt;
  }
  // Only plain 32-bit RGB may take alpha from its top byte, and only when the caller asks; all
  // other pixels are opaque.
  bool alpha = h.bitCount == 32 && h.compression == kBiRgb && options.alphaFromRgb32;

  out = Image(h.width, h.height);
  for (int32_t y = 0; y < h.height; ++y) {
    const uint8_t* src = bits.data() + stride * StoredRow(h, y);
    uint32_t* dst = out.row(y);
    for (int32_t x = 0; x < h.width; ++x) {
      switch (h.bitCount) {
        case 1:
        case 2:
        case 4:
        case 8: {
          uint32_t bit = static_cast<uint32_t>(x) * h.bitCount;
          // Pixels fill each byte from the high bits down: at 4 bits, x = 3 starts at bit 12,
          // which is the low nibble of byte 1.
          uint32_t v = src[bit / 8] >> (8 - h.bitCount - bit % 8) & ((1u << h.bitCount) - 1);
          dst[x] = PaletteColour(h, v);
          break;
        }
        case 16: {
          uint32_t v = src[2 * x] | src[2 * x + 1] << 8;
          dst[x] = Argb(ch[0].get(v), ch[1].get(v), ch[2].get(v));
          break;
        }
        case 24:
          dst[x] = Argb(src[3 * x + 2], src[3 * x + 1], src[3 * x]);
          break;
        case 32: {
          const uint8_t* p = src + 4 * x;
          uint32_t v = p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24;
          dst[x] = Argb(ch[0].get(v), ch[1].get(v), ch[2].get(v), alpha ? p[3] : 0xFF);
          break;
        }
      }
    }
  }
  return Status::Ok;
}

// Walks run-length coded bits, calling put(x, y, index) for every pixel the
// coding sets inside the picture (y from the top). Every step consumes input,
// so the walk ends with the data.
template <class Put>
Status WalkRle(const DibHeader& h, std::span<const uint8_t> bits, Put put) {
  bool four = h.compression == kBiRle4;
  int64_t x = 0, y = 0;  // y counts stored rows from the bottom
  auto at = [&](uint32_t index) {
    // Pixels outside the picture are consumed but not painted. y is flipped so that put receives
    // rows counted from the top.
    if (x < h.width && y < h.height) put(static_cast<int32_t>(x), static_cast<int32_t>(h.height - 1 - y), index);
    ++x;
  };
  ByteReader r(bits);
  while (y < h.height) {
    uint8_t n = r.u8(), c = r.u8();
    if (r.failed()) return Status::Truncated;
    if (n > 0) {
      for (int i = 0; i < n && x < h.width; ++i)  // runs past the row end are clipped
        at(four ? (i % 2 ? c & 0x0F : c >> 4) : c);
      continue;
    }
    // After a zero count, 0 ends the row, 1 ends the picture, and 2 moves x and the stored row on
    // by the next two bytes. Any larger value starts a literal run of that many pixels.
    if (c == 0) {
      x = 0, ++y;
    } else if (c == 1) {
      break;
    } else if (c == 2) {
      uint8_t dx = r.u8(), dy = r.u8();
      if (r.failed()) return Status::Truncated;
      x += dx, y += dy;
    } else {
      // An RLE4 literal of 5 pixels takes 3 bytes, and the odd byte count then skips one pad byte.
      size_t bytes = four ? (c + 1) / 2 : c;
      auto run = r.bytes(bytes);
      if (r.failed()) return Status::Truncated;
      for (int i = 0; i < c; ++i) at(four ? (i % 2 ? run[i / 2] & 0x0F : run[i / 2] >> 4) : run[i]);
      if (bytes % 2) r.skip(1);  // runs are word aligned
      if (r.failed()) return Status::Truncated;
    }
  }
  return Status::Ok;
}

// Run-length coded bits; pixels the coding skips stay black. The coding is
// walked once before the picture is made, so cut or broken data costs no
// more than its own length.
Status DecodeRle(const DibHeader& h, std::span<const uint8_t> bits, Image& out) {
  Status s = WalkRle(h, bits, [](int32_t, int32_t, uint32_t) {});
  if (s != Status::Ok) return s;
  Image img(h.width, h.height);
  // This second walk's status is ignored, since the first walk over the same data already
  // succeeded.
  WalkRle(h, bits, [&](int32_t x, int32_t y, uint32_t index) { img.set(x, y, PaletteColour(h, index)); });
  out = std::move(img);
  return Status::Ok;
}

}  // namespace

Status DecodeDibBits(const DibHeader& h, std::span<const uint8_t> bits, Image& out,
                     DibDecodeOptions options) {
  if (h.compression == kBiRle8 || h.compression == kBiRle4) return DecodeRle(h, bits, out);
  return DecodeUncompressed(h, bits, out, options);
}

Status DecodePackedDib(std::span<const uint8_t> dib, Image& out, const DecodeLimits& limits) {
  DibHeader h;
  Status s = ParseDibHeader(dib, h, limits);
  if (s != Status::Ok) return s;
  return DecodeDibBits(h, dib.subspan(h.tableEnd), out);
}

}  // namespace pictures
