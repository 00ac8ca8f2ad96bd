// Device-independent bitmaps as they appear inside BMP files, icon images
// and metafile records: an info header (core, info, v4/v5 or OS/2 form), an
// optional colour table and the pixel bits.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/pictures/Image.h"
#include "platform/pictures/Status.h"

namespace pictures {

enum DibCompression : uint32_t {
  kBiRgb = 0,
  kBiRle8 = 1,
  kBiRle4 = 2,
  kBiBitfields = 3,
  kBiJpeg = 4,
  kBiPng = 5,
  kBiAlphaBitfields = 6,
};

struct DibHeader {
  uint32_t headerSize = 0;
  int32_t width = 0;
  int32_t height = 0;  // always positive; see topDown
  bool topDown = false;
  uint16_t bitCount = 0;
  uint32_t compression = kBiRgb;
  uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha for bit fields
  std::vector<uint32_t> palette;     // 0xFFRRGGBB
  size_t tableEnd = 0;               // offset of the first byte after header, masks and colour table

  // Bytes of one stored row (uncompressed), padded to 32 bits.
  uint64_t stride() const { return (uint64_t{static_cast<uint32_t>(width)} * bitCount + 31) / 32 * 4; }
};

// Reads the header, bit masks and colour table at the start of `dib`.
// `heightScale` divides the stored height (2 for icon images, whose height
// covers the colour bits and the mask). Checks dimensions against `limits`.
Status ParseDibHeader(std::span<const uint8_t> dib, DibHeader& h, const DecodeLimits& limits,
                      int heightScale = 1);

struct DibDecodeOptions {
  // 32-bit images without bit fields keep their fourth byte as alpha (icons);
  // otherwise every pixel is opaque.
  bool alphaFromRgb32 = false;
};

// Decodes the pixel bits that follow (or are pointed at by) the header.
Status DecodeDibBits(const DibHeader& h, std::span<const uint8_t> bits, Image& out,
                     DibDecodeOptions options = {});

// A packed DIB: header, table and bits back to back (clipboard form, icon
// images without the mask, metafile bitmap records).
Status DecodePackedDib(std::span<const uint8_t> dib, Image& out, const DecodeLimits& limits);

}  // namespace pictures
