/*
 * Turns bitmap files or already decoded pictures into texture pixels within the size caps, and
 * builds smaller mipmap levels. DecodeBmp hands the caps to the decoder and then goes through
 * TextureFromImage. TextureFromImage checks the caps again, so pictures decoded elsewhere meet the
 * same limits.
 */
#include "platform/rm/TextureImage.h"

#include "platform/pictures/BmpCodec.h"

#include <algorithm>

namespace rm {

namespace {
pictures::DecodeLimits TextureLimits() {
  pictures::DecodeLimits limits;
  limits.maxDimension = TextureImage::kMaxSide;
  limits.maxPixels = TextureImage::kMaxPixels;
  return limits;
}
}  // namespace

bool DecodeBmp(std::span<const uint8_t> file, TextureImage& out) {
  pictures::Image image;
  if (pictures::DecodeBmp(file, image, TextureLimits()) != pictures::Status::Ok) return false;
  return TextureFromImage(image, out);
}

bool TextureFromImage(const pictures::Image& image, TextureImage& out) {
  if (image.empty() || !TextureLimits().allows(image.width(), image.height())) return false;
  out.width = image.width();
  out.height = image.height();
  out.pixels = image.pixels();
  // Bitmap textures carry no transparency; only the face colour does.
  for (uint32_t& p : out.pixels) p |= 0xFF000000u;
  return true;
}

TextureImage HalfSize(const TextureImage& image) {
  TextureImage half;
  half.width = std::max(image.width / 2, 1);
  half.height = std::max(image.height / 2, 1);
  half.pixels.resize(size_t(half.width) * size_t(half.height));
  // For a side of 1 the neighbour offset is 0, so the same pixel is read twice. For a 1 x 1 image
  // all four reads are pixel 0.
  const int32_t dx = image.width > 1 ? 1 : 0;
  const size_t dy = image.height > 1 ? size_t(image.width) : 0;
  for (int32_t y = 0; y < half.height; ++y) {
    const uint32_t* row = image.pixels.data() + size_t(y) * 2 * size_t(image.width);
    uint32_t* out = half.pixels.data() + size_t(y) * size_t(half.width);
    for (int32_t x = 0; x < half.width; ++x) {
      const uint32_t* p = row + size_t(x) * 2;
      const uint32_t a = p[0], b = p[dx], c = p[dy], d = p[dy + dx];
      uint32_t mean = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t sum = ((a >> shift) & 0xFF) + ((b >> shift) & 0xFF) + ((c >> shift) & 0xFF) + ((d >> shift) & 0xFF);
        // Adding 2 before dividing by 4 rounds to the nearest value: channel values 10, 11, 11 and
        // 11 sum to 43, giving 45 / 4 = 11.
        mean |= ((sum + 2) / 4) << shift;
      }
      out[x] = mean;
    }
  }
  return half;
}

}  // namespace rm
