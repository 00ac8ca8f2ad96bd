// zlib streams (RFC 1950) deflated in memory, for the packer; inflation
// streams through platform/zlib/Inflate.h.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace pkstub {

std::vector<uint8_t> Deflate(std::span<const uint8_t> data, int level = 9);

}  // namespace pkstub
