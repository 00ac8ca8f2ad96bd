// Writer of the packed record encoding (see RecordReader.h). Appends to a
// byte buffer that it owns; positions count from 1 like the file formats.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

namespace records {

class RecordWriter {
 public:
  RecordWriter() = default;
  // Continues an existing buffer.
  explicit RecordWriter(std::vector<uint8_t> initial) : data_(std::move(initial)) {}

  const std::vector<uint8_t>& data() const { return data_; }
  std::vector<uint8_t> take() { return std::move(data_); }
  uint64_t size() const { return data_.size(); }
  // Position (from 1) at which the next byte lands.
  int64_t nextPosition() const { return static_cast<int64_t>(data_.size()) + 1; }
  void reserve(uint64_t bytes) { data_.reserve(bytes); }

  void u8(uint8_t v) { data_.push_back(v); }
  void i16(int16_t v) { scalar(v); }
  void i32(int32_t v) { scalar(v); }
  void u32(uint32_t v) { scalar(v); }
  void f32(float v) { scalar(v); }
  void f64(double v) { scalar(v); }

  void bytes(std::span<const uint8_t> b) { data_.insert(data_.end(), b.begin(), b.end()); }
  void zeros(uint64_t count) { data_.resize(data_.size() + count, 0); }
  template <size_t N>
  void raw(const std::array<uint8_t, N>& b) {
    bytes(b);
  }

  // A UTF-8 string as Windows-1252 bytes after a 16-bit length. The length
  // field cannot say more than 65535, so longer texts are cut there.
  void string(std::string_view utf8);
  // Exactly `length` bytes: the text cut or padded with `pad`.
  void fixedString(std::string_view utf8, uint64_t length, char pad = ' ');
  // The prefix of an in-record dynamic array of one dimension.
  void arrayPrefix(uint32_t count, int32_t lowerBound = 1);

  // Overwrites bytes already written (a header whose positions are known only
  // after its data). The range must lie inside what was written.
  void putAt(uint64_t offset, std::span<const uint8_t> b);

 private:
  template <class T>
  void scalar(T v) {
    auto at = data_.size();
    data_.resize(at + sizeof(T));
    std::memcpy(data_.data() + at, &v, sizeof(T));
  }

  std::vector<uint8_t> data_;
};

}  // namespace records
