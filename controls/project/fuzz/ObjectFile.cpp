// A packed catalogue object file from the content server: inflated under the
// program's cap, then read.
#include <cstddef>
#include <cstdint>

#include "controls/project/ChunkChain.h"
#include "controls/project/ObjectFile.h"
#include "controls/project/fuzz/InflatedFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto body = kevor::fuzzing::InflateFile(data, size, kevor::ObjectInflateCap());
  if (!body) return 0;
  kevor::ObjectContents o = kevor::ReadObjectBody(*body);
  if (o.ChunkDataRead > kevor::kChainWorkFactor * body->size()) __builtin_trap();
  return 0;
}
