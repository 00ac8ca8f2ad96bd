// Hostile texture pictures: decoding fails cleanly or yields a picture of
// exactly the size it claims.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/rm/TextureImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rm::TextureImage image;
  if (rm::DecodeBmp({data, size}, image) &&
      image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height))
    std::abort();
  return 0;
}
