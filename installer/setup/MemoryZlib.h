// zlib streams (RFC 1950) inflated and deflated in memory.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace pkstub {

// Inflates one complete stream. Empty when the data is not one complete
// stream or would inflate to more than maxOutput bytes. Memory grows with
// the output actually produced, never with the cap.
std::optional<std::vector<uint8_t>> InflateCapped(std::span<const uint8_t> stream, uint64_t maxOutput);

std::vector<uint8_t> Deflate(std::span<const uint8_t> data, int level = 9);

}  // namespace pkstub
