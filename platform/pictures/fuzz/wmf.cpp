/*
 * Parses each input as a metafile and, on success, queries its size in two units.
 */
#include "platform/pictures/Metafile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pictures::Metafile mf;
  if (pictures::Metafile::Parse({data, size}, mf, false) == pictures::Status::Ok) {
    mf.widthHimetric();
    mf.heightPixels();
  }
  return 0;
}
