// Walks a project body and saves a furnishing part behind it.
#include <cstddef>
#include <cstdint>
#include <span>

#include "controls/project/ProjectBody.h"
#include "controls/project/ProjectWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> body(data, size);
  kevor::ProjectContents p = kevor::ReadProjectBody(body);
  auto saved = kevor::WriteProjectBody(body, p.FurnishingGroups, p.MeshOverrides);
  if (saved.size() < kevor::FindModelPart(body).length + 3 * kevor::ChunkHeader::kSize) __builtin_trap();
  return 0;
}
