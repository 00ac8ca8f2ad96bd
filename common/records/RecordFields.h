// Records described once, by the order of their fields, and read, written and
// measured from that one description, so that reading and writing cannot
// disagree. A record type declares
//
//   template <class Io, class Self> static void Fields(Io& io, Self& v) {
//     io(v.X, v.Name, v.Points, v.Reserved);
//   }
//
// Field types: uint8_t, int16_t, int32_t, uint64_t (as two 32-bit halves, low
// first), float, double (a date), std::string (16-bit length), FixedText
// (exact length), std::array (elements only), std::vector (in-record dynamic
// array with its prefix), Presized (an array sized before reading), Unused
// bytes and strings, WriteOnly numbers, and nested records. A record type may also declare
// `static void AfterRead(T& v)`, called when a record of it was read.
#pragma once

#include <algorithm>
#include <array>
#include <concepts>
#include <cstdint>
#include <string>
#include <type_traits>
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

// Bytes and strings the program does not use: read past, written as zeros
// and empty strings.
struct Unused {
  uint64_t bytes;
};
struct UnusedStrings {
  int count;
};

// A number the writer records and the reader passes over (the record read
// keeps its default).
template <class T>
struct WriteOnly {
  T& value;
};
template <class T>
WriteOnly(T&) -> WriteOnly<T>;

// An in-record array whose length the caller knew before reading (the
// vector is sized already): the prefix's count is not trusted, and as many
// elements are read as the vector holds, up to the first failure. Written
// with at least one element (an empty one for an empty vector), since such
// a reader sizes an array from a count below 1 to hold one.
template <class V>
struct Presized {
  V& items;
};
template <class V>
Presized(V&) -> Presized<V>;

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
  void get(uint64_t& v) {
    const uint64_t low = r_.u32();
    v = low | uint64_t{r_.u32()} << 32;
  }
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
  void get(const Unused& u) { r_.skip(u.bytes); }
  template <class T>
  void get(const WriteOnly<T>&) {
    r_.skip(sizeof(T));
  }
  void get(const UnusedStrings& u) {
    for (int i = 0; i < u.count && r_.ok(); ++i) r_.skipString();
  }
  void get(Presized<std::vector<uint8_t>>& p) {
    r_.arrayPrefix();
    auto b = r_.bytes(p.items.size());
    std::copy(b.begin(), b.end(), p.items.begin());
  }
  template <FieldRecord T>
  void get(Presized<std::vector<T>>& p) {
    r_.arrayPrefix();
    for (auto& x : p.items) {
      if (!r_.ok()) break;
      ReadRecord(r_, x);
    }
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
  void put(uint64_t v) {
    w_.u32(static_cast<uint32_t>(v));
    w_.u32(static_cast<uint32_t>(v >> 32));
  }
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
  void put(const Unused& u) { w_.zeros(u.bytes); }
  template <class T>
  void put(const WriteOnly<T>& v) {
    put(static_cast<std::remove_const_t<T>>(v.value));
  }
  void put(const UnusedStrings& u) {
    for (int i = 0; i < u.count; ++i) w_.string("");
  }
  template <class V>
  void put(const Presized<V>& p) {
    using T = typename std::remove_const_t<V>::value_type;
    w_.arrayPrefix(static_cast<uint32_t>(std::max<size_t>(p.items.size(), 1)));
    if constexpr (std::is_same_v<T, uint8_t>) {
      w_.bytes(p.items);
      if (p.items.empty()) w_.u8(0);
    } else {
      for (const auto& x : p.items) WriteRecord(w_, x);
      if (p.items.empty()) WriteRecord(w_, T{});
    }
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
  void add(const Unused& u) { size_ += u.bytes; }
  template <class T>
  void add(const WriteOnly<T>&) {
    size_ += sizeof(T);
  }
  void add(const UnusedStrings& u) { size_ += static_cast<uint64_t>(u.count) * kStringPrefixSize; }
  template <class V>
  void add(const Presized<V>&) {
    using T = typename std::remove_const_t<V>::value_type;
    if constexpr (std::is_same_v<T, uint8_t>)
      size_ += kArrayPrefixSize + 1;
    else
      size_ += kArrayPrefixSize + MinSize<T>();
  }

  uint64_t size_ = 0;
};

template <FieldRecord T>
bool ReadRecord(RecordReader& r, T& v) {
  FieldReader in(r);
  T::Fields(in, v);
  if constexpr (requires { T::AfterRead(v); }) T::AfterRead(v);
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
