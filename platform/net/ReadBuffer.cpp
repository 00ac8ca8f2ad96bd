#include "platform/net/ReadBuffer.h"

#include <algorithm>

namespace net {

namespace {
// Blocks start small (most reads are small files) and grow to a size where
// the per-block bookkeeping no longer matters.
constexpr size_t kFirstBlock = 64 * 1024;
constexpr size_t kLargestBlock = 8 * 1024 * 1024;
}  // namespace

void ReadBuffer::append(const uint8_t* data, size_t size) {
  while (size > 0) {
    if (blocks_.empty() || blocks_.back().size() == blocks_.back().capacity()) {
      const size_t next = blocks_.empty() ? kFirstBlock : std::min(blocks_.back().capacity() * 2, kLargestBlock);
      blocks_.emplace_back();
      blocks_.back().reserve(next);
    }
    auto& b = blocks_.back();
    const size_t n = std::min(size, b.capacity() - b.size());
    b.insert(b.end(), data, data + n);
    data += n;
    size -= n;
    size_ += static_cast<int64_t>(n);
  }
}

bool ReadBuffer::forEachBlock(int64_t n, const std::function<bool(std::span<const uint8_t>)>& visit) const {
  int64_t left = std::clamp<int64_t>(n, 0, size_);
  for (const auto& b : blocks_) {
    if (left <= 0) break;
    const size_t take = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(b.size())));
    if (!visit(std::span<const uint8_t>(b.data(), take))) return false;
    left -= static_cast<int64_t>(take);
  }
  return true;
}

std::vector<uint8_t> ReadBuffer::copy(int64_t n) const {
  std::vector<uint8_t> out;
  out.reserve(static_cast<size_t>(std::clamp<int64_t>(n, 0, size_)));
  forEachBlock(n, [&](std::span<const uint8_t> s) {
    out.insert(out.end(), s.begin(), s.end());
    return true;
  });
  return out;
}

}  // namespace net
