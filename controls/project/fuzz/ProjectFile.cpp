// A packed project file from a stranger: inflated, then read and saved
// again. Inflation runs under the object cap: the project cap's 512 MiB would
// not fit a fuzz run's memory, and the readers' cost per byte is the same.
#include <cstddef>
#include <cstdint>

#include "controls/project/ChunkChain.h"
#include "controls/project/ProjectBody.h"
#include "controls/project/ProjectWriter.h"
#include "controls/project/fuzz/InflatedFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto body = kevor::fuzzing::InflateFile(data, size, kevor::ObjectInflateCap());
  if (!body) return 0;
  kevor::ProjectContents p = kevor::ReadProjectBody(*body);
  if (p.ChunkDataRead > kevor::kChainWorkFactor * body->size()) __builtin_trap();
  kevor::WriteProjectBody(*body, p.FurnishingGroups, p.MeshOverrides);
  return 0;
}
