// The bytes of one read, kept in blocks so that a large download never
// copies what it already holds while it grows. A reader appends; readers of
// a snapshot see the first n bytes, which never change once written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace net {

class ReadBuffer {
 public:
  void append(const uint8_t* data, size_t size);
  int64_t size() const { return size_; }

  // Calls `visit` for each block of the first n bytes in order; stops early
  // when it returns false. Returns false when it was stopped.
  bool forEachBlock(int64_t n, const std::function<bool(std::span<const uint8_t>)>& visit) const;
  // The first n bytes in one piece (n is clamped to what is held).
  std::vector<uint8_t> copy(int64_t n) const;

 private:
  std::vector<std::vector<uint8_t>> blocks_;
  int64_t size_ = 0;
};

}  // namespace net
