// The compressed .x encodings ("tzip", "bzip"): after the 16-byte header a
// 32-bit total size, then blocks of a 16-bit uncompressed size, a 16-bit
// compressed size and "CK" followed by raw deflate data whose history runs on
// from the previous block.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace rm {

// Inflates the blocks that follow the header. False for any inconsistency or
// when the output would pass maxBytes or what deflate can make of the input.
bool InflateXBlocks(std::span<const uint8_t> afterHeader, size_t maxBytes, std::vector<uint8_t>& out);

}  // namespace rm
