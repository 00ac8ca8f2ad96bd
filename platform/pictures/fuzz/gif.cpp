/*
 * Feeds each input to the GIF decoder under the fuzz caps.
 */
#include "FuzzLimits.h"
#include "platform/pictures/GifCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pictures::Image img;
  pictures::DecodeGif({data, size}, img, pictures::kFuzzLimits);
  return 0;
}
