#include "platform/rm/TextureImage.h"

#include <array>
#include <bit>

namespace rm {

namespace {

uint32_t U16(std::span<const uint8_t> d, size_t at) { return d[at] | (uint32_t{d[at + 1]} << 8); }
uint32_t U32(std::span<const uint8_t> d, size_t at) {
  return d[at] | (uint32_t{d[at + 1]} << 8) | (uint32_t{d[at + 2]} << 16) | (uint32_t{d[at + 3]} << 24);
}

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;

// One channel taken out of a pixel word through its mask and widened to 8 bits.
struct MaskChannel {
  uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
  explicit MaskChannel(uint32_t m) : mask(m) {
    if (m == 0) return;
    shift = std::countr_zero(m);
    bits = std::popcount(m >> shift);
  }
  uint32_t Get(uint32_t word) const {
    if (bits == 0) return 0;
    const uint32_t v = (word & mask) >> shift;
    if (bits >= 8) return v >> (bits - 8);
    const uint32_t max = (1u << bits) - 1;
    return (v * 255 + max / 2) / max;
  }
};

struct Header {
  int32_t width = 0;
  int32_t height = 0;
  bool topDown = false;
  uint32_t bpp = 0;
  uint32_t compression = kBiRgb;
  uint32_t paletteEntries = 0;
  size_t paletteAt = 0;
  size_t paletteEntrySize = 4;
  std::array<uint32_t, 3> masks{};
};

bool ReadHeader(std::span<const uint8_t> d, Header& h) {
  if (d.size() < 26 || d[0] != 'B' || d[1] != 'M') return false;
  const uint32_t infoSize = U32(d, 14);
  if (infoSize == 12) {
    h.width = static_cast<int32_t>(U16(d, 18));
    h.height = static_cast<int32_t>(U16(d, 20));
    h.bpp = U16(d, 24);
    h.paletteEntrySize = 3;
  } else if (infoSize >= 40 && infoSize <= 256) {
    if (d.size() < 14 + size_t{infoSize}) return false;
    h.width = static_cast<int32_t>(U32(d, 18));
    const int32_t rawHeight = static_cast<int32_t>(U32(d, 22));
    if (rawHeight == INT32_MIN) return false;
    h.topDown = rawHeight < 0;
    h.height = h.topDown ? -rawHeight : rawHeight;
    h.bpp = U16(d, 28);
    h.compression = U32(d, 30);
    h.paletteEntries = U32(d, 46);
    if (h.compression == kBiBitfields) {
      const size_t at = infoSize >= 52 ? 54 : 14 + size_t{infoSize};
      if (d.size() < at + 12) return false;
      h.masks = {U32(d, at), U32(d, at + 4), U32(d, at + 8)};
    }
  } else {
    return false;
  }
  h.paletteAt = 14 + size_t{infoSize} + (h.compression == kBiBitfields && infoSize == 40 ? 12 : 0);
  return true;
}

bool SizeAllowed(const Header& h) {
  return h.width > 0 && h.height > 0 && h.width <= TextureImage::kMaxSide && h.height <= TextureImage::kMaxSide &&
         uint64_t(h.width) * uint64_t(h.height) <= TextureImage::kMaxPixels;
}

bool FormatSupported(const Header& h) {
  switch (h.bpp) {
    case 1: case 4: case 8: case 24: return h.compression == kBiRgb;
    case 16: case 32: return h.compression == kBiRgb || h.compression == kBiBitfields;
    default: return false;
  }
}

}  // namespace

bool DecodeBmp(std::span<const uint8_t> d, TextureImage& out) {
  Header h;
  if (!ReadHeader(d, h) || !SizeAllowed(h) || !FormatSupported(h)) return false;

  std::array<uint32_t, 256> palette;
  palette.fill(0xFF000000u);  // entries the file leaves out read as black
  if (h.bpp <= 8) {
    const uint32_t maxEntries = 1u << h.bpp;
    uint32_t n = h.paletteEntries == 0 || h.paletteEntries > maxEntries ? maxEntries : h.paletteEntries;
    if (h.paletteAt + size_t{n} * h.paletteEntrySize > d.size()) return false;
    for (uint32_t i = 0; i < n; ++i) {
      const size_t at = h.paletteAt + size_t{i} * h.paletteEntrySize;
      palette[i] = 0xFF000000u | (uint32_t{d[at + 2]} << 16) | (uint32_t{d[at + 1]} << 8) | d[at];
    }
  }
  if (h.compression == kBiRgb && h.bpp == 16) h.masks = {0x7C00, 0x03E0, 0x001F};
  if (h.compression == kBiRgb && h.bpp == 32) h.masks = {0x00FF0000, 0x0000FF00, 0x000000FF};
  const MaskChannel red(h.masks[0]), green(h.masks[1]), blue(h.masks[2]);

  const uint32_t pixelOffset = U32(d, 10);
  const uint64_t stride = ((uint64_t(h.width) * h.bpp + 31) / 32) * 4;
  if (uint64_t{pixelOffset} + stride * uint64_t(h.height) > d.size()) return false;

  TextureImage img;
  img.width = h.width;
  img.height = h.height;
  img.pixels.resize(size_t(h.width) * size_t(h.height));
  for (int32_t row = 0; row < h.height; ++row) {
    const size_t src = pixelOffset + size_t(stride) * size_t(row);
    const int32_t y = h.topDown ? row : h.height - 1 - row;
    uint32_t* dst = img.pixels.data() + size_t(y) * size_t(h.width);
    for (int32_t x = 0; x < h.width; ++x) {
      uint32_t argb = 0;
      switch (h.bpp) {
        case 1: case 4: case 8: {
          const size_t bit = size_t(x) * h.bpp;
          const uint32_t byte = d[src + bit / 8];
          const uint32_t index = (byte >> (8 - h.bpp - bit % 8)) & ((1u << h.bpp) - 1);
          argb = palette[index];
          break;
        }
        case 24: {
          const size_t at = src + size_t(x) * 3;
          argb = 0xFF000000u | (uint32_t{d[at + 2]} << 16) | (uint32_t{d[at + 1]} << 8) | d[at];
          break;
        }
        default: {
          const uint32_t word = h.bpp == 16 ? U16(d, src + size_t(x) * 2) : U32(d, src + size_t(x) * 4);
          argb = 0xFF000000u | (red.Get(word) << 16) | (green.Get(word) << 8) | blue.Get(word);
          break;
        }
      }
      dst[x] = argb;
    }
  }
  out = std::move(img);
  return true;
}

}  // namespace rm
