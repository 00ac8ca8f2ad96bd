// Hostile .x files: the reader must fail cleanly, never crash, read out of
// bounds or allocate beyond what the input can hold.
#include <cstddef>
#include <cstdint>

#include "platform/rm/XFileReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rm::XFileMesh mesh;
  rm::ReadXFile({data, size}, std::string(), mesh);
  return 0;
}
