/*
 * Decodes each input as an icon under the fuzz caps and, on success, picks its 32-pixel image.
 */
#include "FuzzLimits.h"
#include "platform/pictures/IconCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pictures::IconSet set;
  if (pictures::DecodeIcon({data, size}, set, pictures::kFuzzLimits) == pictures::Status::Ok) {
    set.best(32, 32);
  }
  return 0;
}
