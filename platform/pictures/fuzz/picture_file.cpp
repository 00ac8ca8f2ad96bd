// Picture files as the program loads them: the format told by the content,
// under the program's own caps.
#include "platform/pictures/PictureFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pictures::Status status;
  pictures::LoadPictureFromBytes({data, size}, &status);
  return 0;
}
