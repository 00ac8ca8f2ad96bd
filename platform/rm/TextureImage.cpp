#include "platform/rm/TextureImage.h"

#include "platform/pictures/BmpCodec.h"

namespace rm {

bool DecodeBmp(std::span<const uint8_t> file, TextureImage& out) {
  pictures::DecodeLimits limits;
  limits.maxDimension = TextureImage::kMaxSide;
  limits.maxPixels = TextureImage::kMaxPixels;
  pictures::Image image;
  if (pictures::DecodeBmp(file, image, limits) != pictures::Status::Ok || image.empty()) return false;
  out.width = image.width();
  out.height = image.height();
  out.pixels = image.pixels();
  // Bitmap textures carry no transparency; only the face colour does.
  for (uint32_t& p : out.pixels) p |= 0xFF000000u;
  return true;
}

}  // namespace rm
