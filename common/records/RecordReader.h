// Bounded reader of the packed record encoding: little-endian scalars with no
// padding, strings with a 16-bit length and Windows-1252 bytes, fixed-length
// strings, and dynamic arrays inside records with their dimension prefix.
//
// The bytes come from outside (downloaded files), so every read is checked.
// A read that runs past the end fails the reader: it returns zeros, and every
// later read fails too, so a record decoder may read all fields and ask ok()
// once at the end. Offsets are 64-bit so that positions taken from the data
// can never wrap.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace records {

static_assert(std::endian::native == std::endian::little, "the encoding is read by plain copies");

// Bytes of a string's length field and of a one-dimensional array prefix.
inline constexpr uint64_t kStringPrefixSize = 2;
inline constexpr uint64_t kArrayPrefixSize = 2 + 4 + 4;

// The one dimension of a dynamic array stored inside a record.
struct ArrayPrefix {
  uint32_t count = 0;
  int32_t lowerBound = 1;
};

class RecordReader {
 public:
  explicit RecordReader(std::span<const uint8_t> data) : data_(data) {}

  uint64_t size() const { return data_.size(); }
  // Offset of the next byte, from 0.
  uint64_t offset() const { return offset_; }
  // Position of the next byte, from 1 as the file formats count.
  int64_t position() const { return static_cast<int64_t>(offset_) + 1; }
  uint64_t remaining() const { return ok_ ? data_.size() - offset_ : 0; }
  bool ok() const { return ok_; }
  void fail() { ok_ = false; }

  // Moves to an offset from 0 (the end itself is allowed); fails beyond it.
  bool seek(uint64_t offset);
  // Moves to a position from 1; fails for positions below 1 or past the end + 1.
  bool seekPosition(int64_t position);
  bool skip(uint64_t count);

  uint8_t u8() { return scalar<uint8_t>(); }
  int16_t i16() { return scalar<int16_t>(); }
  int32_t i32() { return scalar<int32_t>(); }
  uint32_t u32() { return scalar<uint32_t>(); }
  float f32() { return scalar<float>(); }
  double f64() { return scalar<double>(); }  // also the encoding of a date

  // A view of the next `count` bytes; empty when they are not all there.
  std::span<const uint8_t> bytes(uint64_t count);
  template <size_t N>
  void raw(std::array<uint8_t, N>& out) {
    auto b = bytes(N);
    if (b.size() == N) std::memcpy(out.data(), b.data(), N);
    else out.fill(0);
  }

  // A string with its 16-bit length, as UTF-8.
  std::string string();
  // Reads past a string with its 16-bit length.
  void skipString();
  // Exactly `length` bytes as UTF-8, padding and NUL bytes included.
  std::string fixedString(uint64_t length);

  // The prefix of an in-record dynamic array. Only arrays of one dimension
  // exist in these formats; any other dimension count fails the reader.
  std::optional<ArrayPrefix> arrayPrefix();

  // Whether `count` elements of at least `minElementSize` bytes each can still
  // be in the data. Callers ask before they size anything from a count.
  bool canHold(uint64_t count, uint64_t minElementSize) const;

  // Reads `count` elements with `readOne(reader, element)`, after checking
  // that they can be there at all. On failure `out` holds what was read.
  template <class T, class ReadOne>
  bool elements(std::vector<T>& out, uint64_t count, uint64_t minElementSize, ReadOne readOne) {
    out.clear();
    if (!canHold(count, minElementSize)) {
      fail();
      return false;
    }
    // Room for no more than the bytes left: an announced count that the
    // data does not bear out costs no more memory than the data itself.
    out.reserve(std::min<uint64_t>(count, remaining() / sizeof(T) + 1));
    for (uint64_t i = 0; i < count && ok_; ++i) {
      T element{};
      if (!readOne(*this, element)) fail();
      if (ok_) out.push_back(std::move(element));
    }
    return ok_;
  }

  // A dynamic array inside a record: its prefix, then its elements.
  template <class T, class ReadOne>
  bool array(std::vector<T>& out, uint64_t minElementSize, ReadOne readOne) {
    auto prefix = arrayPrefix();
    if (!prefix) {
      out.clear();
      return false;
    }
    return elements(out, prefix->count, minElementSize, readOne);
  }

 private:
  template <class T>
  T scalar() {
    T v{};
    if (!ok_ || data_.size() - offset_ < sizeof(T)) {
      ok_ = false;
      return v;
    }
    std::memcpy(&v, data_.data() + offset_, sizeof(T));
    offset_ += sizeof(T);
    return v;
  }

  std::span<const uint8_t> data_;
  uint64_t offset_ = 0;
  bool ok_ = true;
};

}  // namespace records
