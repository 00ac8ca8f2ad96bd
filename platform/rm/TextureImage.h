// Pixels of a texture: 0xAARRGGBB words, top row first, any size up to the
// caps below (no power-of-two assumption).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace pictures {
class Image;
}

namespace rm {

struct TextureImage {
  static constexpr int32_t kMaxSide = 16384;
  static constexpr uint64_t kMaxPixels = uint64_t{64} << 20;

  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;
};

// A Windows bitmap file as the picture layer reads it, every pixel opaque.
// False for anything it refuses (unknown variants, truncated data, sizes
// beyond the caps above).
bool DecodeBmp(std::span<const uint8_t> file, TextureImage& out);
// The same texture from pixels already decoded: what DecodeBmp gives for the
// picture saved as a bitmap.
bool TextureFromImage(const pictures::Image& image, TextureImage& out);
// The next smaller mipmap level: each side halved (at least 1), each pixel
// the rounded mean, channel by channel, of the 2 x 2 pixels it covers (of
// the one or two there are where a side is 1; an odd side's last row or
// column is left out).
TextureImage HalfSize(const TextureImage& image);

}  // namespace rm
