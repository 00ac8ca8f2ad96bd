// Records described once, by the order of their fields, and read, written and
// measured from that one description, so that reading and writing cannot
// disagree. A record type declares
//
//   template <class Io, class Self> static void Fields(Io& io, Self& v) {
//     io(v.X, v.Name, v.Points, v.Reserved);
//   }
//
// Field types: uint8_t, int16_t, int32_t, float, double (a date), std::string
// (16-bit length), FixedText (exact length), std::array (elements only),
// std::vector (in-record dynamic array with its prefix) and nested records.
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <string>
#include <vector>

#include "common/records/RecordReader.h"
#include "common/records/RecordWriter.h"

namespace records {

// A string of exactly `length` bytes.
template <class S>
struct FixedText {
  S& text;
  uint64_t length;
};
template <class S>
FixedText(S&, uint64_t) -> FixedText<S>;

class FieldReader;
template <class T>
concept FieldRecord = requires(T& v, FieldReader& io) { T::Fields(io, v); };

template <FieldRecord T>
bool ReadRecord(RecordReader& r, T& v);
template <FieldRecord T>
void WriteRecord(RecordWriter& w, const T& v);
// The fewest bytes a record takes on disk (empty strings and arrays).
template <FieldRecord T>
uint64_t MinSize();

class FieldReader {
 public:
  explicit FieldReader(RecordReader& r) : r_(r) {}
  template <class... F>
  void operator()(F&&... f) {
    (get(f), ...);
  }

 private:
  void get(uint8_t& v) { v = r_.u8(); }
  void get(int16_t& v) { v = r_.i16(); }
  void get(int32_t& v) { v = r_.i32(); }
  void get(float& v) { v = r_.f32(); }
  void get(double& v) { v = r_.f64(); }
  void get(std::string& v) { v = r_.string(); }
  void get(FixedText<std::string>& f) { f.text = r_.fixedString(f.length); }
  void get(std::vector<uint8_t>& v) {
    auto prefix = r_.arrayPrefix();
    auto b = r_.bytes(prefix ? prefix->count : 0);
    v.assign(b.begin(), b.end());
  }
  template <size_t N>
  void get(std::array<uint8_t, N>& a) {
    r_.raw(a);
  }
  template <class T, size_t N>
  void get(std::array<T, N>& a) {
    for (auto& x : a) get(x);
  }
  template <FieldRecord T>
  void get(std::vector<T>& v) {
    r_.array(v, MinSize<T>(), [](RecordReader& rr, T& x) { return ReadRecord(rr, x); });
  }
  template <FieldRecord T>
  void get(T& nested) {
    ReadRecord(r_, nested);
  }

  RecordReader& r_;
};

class FieldWriter {
 public:
  explicit FieldWriter(RecordWriter& w) : w_(w) {}
  template <class... F>
  void operator()(const F&... f) {
    (put(f), ...);
  }

 private:
  void put(uint8_t v) { w_.u8(v); }
  void put(int16_t v) { w_.i16(v); }
  void put(int32_t v) { w_.i32(v); }
  void put(float v) { w_.f32(v); }
  void put(double v) { w_.f64(v); }
  void put(const std::string& v) { w_.string(v); }
  template <class S>
  void put(const FixedText<S>& f) {
    w_.fixedString(f.text, f.length);
  }
  void put(const std::vector<uint8_t>& v) {
    w_.arrayPrefix(static_cast<uint32_t>(v.size()));
    w_.bytes(v);
  }
  template <size_t N>
  void put(const std::array<uint8_t, N>& a) {
    w_.raw(a);
  }
  template <class T, size_t N>
  void put(const std::array<T, N>& a) {
    for (const auto& x : a) put(x);
  }
  template <FieldRecord T>
  void put(const std::vector<T>& v) {
    w_.arrayPrefix(static_cast<uint32_t>(v.size()));
    for (const auto& x : v) WriteRecord(w_, x);
  }
  template <FieldRecord T>
  void put(const T& nested) {
    WriteRecord(w_, nested);
  }

  RecordWriter& w_;
};

// Adds up the smallest encoding of each field.
class FieldSizer {
 public:
  template <class... F>
  void operator()(const F&... f) {
    (add(f), ...);
  }
  uint64_t size() const { return size_; }

 private:
  template <class T>
    requires std::is_arithmetic_v<T>
  void add(const T&) {
    size_ += sizeof(T);
  }
  void add(const std::string&) { size_ += kStringPrefixSize; }
  template <class S>
  void add(const FixedText<S>& f) {
    size_ += f.length;
  }
  template <class T>
  void add(const std::vector<T>&) {
    size_ += kArrayPrefixSize;
  }
  template <class T, size_t N>
  void add(const std::array<T, N>& a) {
    for (const auto& x : a) add(x);
  }
  template <FieldRecord T>
  void add(const T&) {
    size_ += MinSize<T>();
  }

  uint64_t size_ = 0;
};

template <FieldRecord T>
bool ReadRecord(RecordReader& r, T& v) {
  FieldReader in(r);
  T::Fields(in, v);
  return r.ok();
}

template <FieldRecord T>
void WriteRecord(RecordWriter& w, const T& v) {
  FieldWriter out(w);
  T::Fields(out, v);
}

template <FieldRecord T>
uint64_t MinSize() {
  static const uint64_t size = [] {
    FieldSizer sizer;
    const T empty{};
    T::Fields(sizer, empty);
    return sizer.size();
  }();
  return size;
}

// A chunk's own array: `count` records back to back, with no prefix.
template <FieldRecord T>
bool ReadRecords(RecordReader& r, uint64_t count, std::vector<T>& out) {
  return r.elements(out, count, MinSize<T>(), [](RecordReader& rr, T& v) { return ReadRecord(rr, v); });
}
template <FieldRecord T>
void WriteRecords(RecordWriter& w, const std::vector<T>& values) {
  for (const auto& v : values) WriteRecord(w, v);
}

}  // namespace records
