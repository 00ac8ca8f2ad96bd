#include "platform/rm/TextureImage.h"

#include "platform/pictures/BmpCodec.h"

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

}  // namespace rm
