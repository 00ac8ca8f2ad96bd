// Writing the body of a saved project: the model part of the body that was
// loaded, kept byte for byte, followed by exactly one 'j', one 'k' and one
// 'l' chunk with the furnishing and the mesh overrides.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "controls/project/ChunkHeader.h"
#include "controls/project/ProjectRecords.h"

namespace kevor {

struct ModelPart {
  uint64_t length = 0;  // bytes kept from the start of the body
  // The last header read while looking for the end; the new chunks take
  // their Mode and Flag from it.
  ChunkHeader lastHeader;
};

// Follows the model chunks ('d' to 'i') to the first furnishing chunk. A body
// without one, or whose chain breaks before one, is kept whole.
ModelPart FindModelPart(std::span<const uint8_t> body);

std::vector<uint8_t> WriteProjectBody(std::span<const uint8_t> loadedBody,
                                      const std::vector<FurnishingGroup>& groups,
                                      const std::vector<MeshOverride>& overrides);

}  // namespace kevor
