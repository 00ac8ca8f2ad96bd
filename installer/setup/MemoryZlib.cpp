/*
 * Compresses a buffer into one zlib stream with a single compress2 call, into room sized by
 * compressBound and then cut to the real length.
 */
#include "installer/setup/MemoryZlib.h"

#include <zlib.h>

#include <stdexcept>

namespace pkstub {

std::vector<uint8_t> Deflate(std::span<const uint8_t> data, int level) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::vector<uint8_t> out(size);
  if (compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), level) != Z_OK)
    throw std::runtime_error("deflate failed");
  out.resize(size);
  return out;
}

}  // namespace pkstub
