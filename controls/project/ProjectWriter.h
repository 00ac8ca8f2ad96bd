// Writing the body of a saved project: the model part of the body that was
// loaded, kept byte for byte, followed by exactly one 'j', one 'k' and one
// 'l' chunk with the furnishing and the mesh overrides. A furnishing that was
// not loaded is carried over as it stood: its chunks with their data, byte
// for byte where they stood at the same place (as a saved file has them).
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

// What the furnishing part of a saved body holds.
enum class FurnishingPart {
  Written,  // 'j' and 'k' made from the groups in memory
  Kept,     // the loaded body's 'j' and 'k' chunks carried over unchanged
};

std::vector<uint8_t> WriteProjectBody(std::span<const uint8_t> loadedBody,
                                      const std::vector<FurnishingGroup>& groups,
                                      const std::vector<MeshOverride>& overrides,
                                      FurnishingPart furnishing = FurnishingPart::Written);

}  // namespace kevor
