// Bounds-checked little-endian reads over a byte span. A read past the end
// yields 0 and sets a sticky failure flag, so parsers check once per record
// instead of before every field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace pictures {

class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> data) : data_(data) {}

  size_t pos() const { return pos_; }
  size_t size() const { return data_.size(); }
  size_t remaining() const { return pos_ <= data_.size() ? data_.size() - pos_ : 0; }
  bool failed() const { return failed_; }
  std::span<const uint8_t> data() const { return data_; }

  void seek(size_t pos) {
    if (pos > data_.size()) failed_ = true;
    pos_ = pos > data_.size() ? data_.size() : pos;
  }
  void skip(size_t n) {
    if (n > remaining()) {
      failed_ = true;
      pos_ = data_.size();
    } else {
      pos_ += n;
    }
  }

  uint8_t u8() { return static_cast<uint8_t>(take(1)); }
  uint16_t u16() { return static_cast<uint16_t>(take(2)); }
  uint32_t u32() { return static_cast<uint32_t>(take(4)); }
  int16_t i16() { return static_cast<int16_t>(u16()); }
  int32_t i32() { return static_cast<int32_t>(u32()); }

  // The next n bytes, or an empty span (and failure) when fewer remain.
  std::span<const uint8_t> bytes(size_t n) {
    if (n > remaining()) {
      failed_ = true;
      pos_ = data_.size();
      return {};
    }
    auto s = data_.subspan(pos_, n);
    pos_ += n;
    return s;
  }

 private:
  uint64_t take(size_t n) {
    if (n > remaining()) {
      failed_ = true;
      pos_ = data_.size();
      return 0;
    }
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i) v |= uint64_t{data_[pos_ + i]} << (8 * i);
    pos_ += n;
    return v;
  }

  std::span<const uint8_t> data_;
  size_t pos_ = 0;
  bool failed_ = false;
};

}  // namespace pictures
