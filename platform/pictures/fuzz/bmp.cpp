/*
 * Feeds each input to the BMP decoder under the fuzz caps.
 */
#include "FuzzLimits.h"
#include "platform/pictures/BmpCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pictures::Image img;
  pictures::DecodeBmp({data, size}, img, pictures::kFuzzLimits);
  return 0;
}
