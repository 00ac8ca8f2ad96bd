/*
 * Checks the record encoding byte for byte: values go through RecordWriter, are compared with
 * spelled-out buffers, and are read back with RecordReader. Further cases feed short, oversized or
 * malformed input and expect the reader to fail, to stay failed, and to size nothing from counts
 * the data does not bear out.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "common/records/RecordReader.h"
#include "common/records/RecordWriter.h"

namespace {

using Bytes = std::vector<uint8_t>;
using records::RecordReader;
using records::RecordWriter;

TEST(RecordCodec, ScalarsAreLittleEndianWithoutPadding) {
  RecordWriter w;
  w.u8(0xAB);
  w.i16(-2);
  w.i32(0x01020304);
  w.f32(1.0f);
  w.f64(2.0);
  const Bytes expected = {0xAB, 0xFE, 0xFF, 0x04, 0x03, 0x02, 0x01, 0x00, 0x00, 0x80, 0x3F,
                          0, 0, 0, 0, 0, 0, 0x00, 0x40};
  ASSERT_EQ(w.data(), expected);

  RecordReader r(expected);
  EXPECT_EQ(r.u8(), 0xAB);
  EXPECT_EQ(r.i16(), -2);
  EXPECT_EQ(r.i32(), 0x01020304);
  EXPECT_EQ(r.f32(), 1.0f);
  EXPECT_EQ(r.f64(), 2.0);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.remaining(), 0u);
  // 1 + 2 + 4 + 4 + 8 = 19 bytes were read, so the next position, counted from 1, is 20.
  EXPECT_EQ(r.position(), 20);
}

TEST(RecordCodec, StringsAreWindows1252WithA16BitLength) {
  RecordWriter w;
  w.string("M\xC3\xB6" "bel \xE2\x82\xAC");  // "Möbel €"
  const Bytes expected = {7, 0, 'M', 0xF6, 'b', 'e', 'l', ' ', 0x80};
  ASSERT_EQ(w.data(), expected);
  RecordReader r(expected);
  EXPECT_EQ(r.string(), "M\xC3\xB6" "bel \xE2\x82\xAC");
  EXPECT_TRUE(r.ok());
}

TEST(RecordCodec, EveryAnsiByteSurvivesReadAndWrite) {
  // A second save must give the same bytes, so no byte value may change on
  // its way through the program's UTF-8 text.
  Bytes in = {0, 1};  // length 256
  for (int b = 0; b < 256; ++b) in.push_back(static_cast<uint8_t>(b));
  RecordReader r(in);
  std::string text = r.string();
  ASSERT_TRUE(r.ok());
  RecordWriter w;
  w.string(text);
  // Identical bytes prove that the text conversion maps each of the 256 byte values back to
  // itself.
  EXPECT_EQ(w.data(), in);
}

TEST(RecordCodec, LongStringsUseTheWholeUnsignedLength) {
  Bytes in = {0x40, 0x9C};  // 40000
  in.resize(2 + 40000, 'x');
  RecordReader r(in);
  EXPECT_EQ(r.string().size(), 40000u);
  EXPECT_TRUE(r.ok());

  RecordWriter w;
  w.string(std::string(70000, 'y'));
  // The length field is cut to its maximum, and so is the text behind it.
  ASSERT_EQ(w.size(), 2u + 65535u);
  EXPECT_EQ(w.data()[0], 0xFF);
  EXPECT_EQ(w.data()[1], 0xFF);
}

TEST(RecordCodec, FixedStringsArePaddedAndReadWithTheirPadding) {
  RecordWriter w;
  w.fixedString("ab", 5);
  // A text longer than its field is cut to the field's length.
  w.fixedString("abcdef", 3);
  EXPECT_EQ(w.data(), (Bytes{'a', 'b', ' ', ' ', ' ', 'a', 'b', 'c'}));

  const Bytes nulPadded = {'t', 0, 0};
  RecordReader r(nulPadded);
  // Padding and NUL bytes are returned as they are, not trimmed.
  EXPECT_EQ(r.fixedString(3), std::string("t\0\0", 3));
}

TEST(RecordCodec, ArrayPrefixHasOneDimensionCountAndLowerBound) {
  RecordWriter w;
  w.arrayPrefix(3);
  w.i32(10);
  w.i32(20);
  w.i32(30);
  const Bytes expected = {1, 0, 3, 0, 0, 0, 1, 0, 0, 0, 10, 0, 0, 0, 20, 0, 0, 0, 30, 0, 0, 0};
  ASSERT_EQ(w.data(), expected);

  RecordReader r(expected);
  std::vector<int32_t> values;
  // Each int32 element takes at least 4 bytes, which canHold uses to bound the count.
  ASSERT_TRUE(r.array(values, 4, [](RecordReader& rr, int32_t& v) {
    v = rr.i32();
    return rr.ok();
  }));
  EXPECT_EQ(values, (std::vector<int32_t>{10, 20, 30}));
}

TEST(RecordCodec, HostileArrayPrefixesFail) {
  struct Case {
    const char* what;
    Bytes data;
  };
  // The fourth case has 4 bytes left after its 10-byte prefix, room for one element, not two.
  // canHold therefore rejects it before anything is read.
  const Case cases[] = {
      {"no dimension", {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 7, 0, 0, 0}},
      {"two dimensions", {2, 0, 1, 0, 0, 0, 1, 0, 0, 0, 7, 0, 0, 0}},
      {"count beyond the data", {1, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 7, 0, 0, 0}},
      {"one element too many", {1, 0, 2, 0, 0, 0, 1, 0, 0, 0, 7, 0, 0, 0}},
      {"truncated prefix", {1, 0, 1, 0}},
  };
  for (const auto& c : cases) {
    RecordReader r(c.data);
    std::vector<int32_t> values;
    EXPECT_FALSE(r.array(values, 4, [](RecordReader& rr, int32_t& v) {
      v = rr.i32();
      return rr.ok();
    })) << c.what;
    EXPECT_FALSE(r.ok()) << c.what;
    // A capacity of at most 1 shows that no memory was reserved from a count that the data could
    // not hold.
    EXPECT_LE(values.capacity(), 1u) << c.what;
  }
}

TEST(RecordCodec, ReadsPastTheEndFailAndStayFailed) {
  const Bytes data = {1, 2, 3};
  RecordReader r(data);
  // Only 3 bytes are there for a 4-byte read, so it yields 0 and fails the reader.
  EXPECT_EQ(r.i32(), 0);
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.u8(), 0);  // even a read that would fit
  EXPECT_EQ(r.remaining(), 0u);
  // A failed reader refuses even a seek to the start.
  EXPECT_FALSE(r.seek(0));
}

TEST(RecordCodec, PositionsAndSkipsAreChecked) {
  const Bytes data(10, 0);
  struct Case {
    int64_t position;
    bool ok;
  };
  // The data holds 10 bytes. Position 11 is offset 10, the end itself, and is allowed; position 12
  // is past it. Both extremes of int64 must fail without wrapping.
  const Case positions[] = {{1, true},   {11, true},  {12, false}, {0, false},
                            {-1, false}, {std::numeric_limits<int64_t>::max(), false},
                            {std::numeric_limits<int64_t>::min(), false}};
  for (const auto& c : positions) {
    RecordReader r(data);
    EXPECT_EQ(r.seekPosition(c.position), c.ok) << c.position;
  }

  const uint64_t skips[] = {11, std::numeric_limits<uint64_t>::max()};
  for (uint64_t n : skips) {
    RecordReader r(data);
    r.seek(5);
    // From offset 5 only 5 bytes are left, so a skip of 11, or of the largest count, fails.
    EXPECT_FALSE(r.skip(n)) << n;
    RecordReader b(data);
    EXPECT_TRUE(b.bytes(n).empty()) << n;
    EXPECT_FALSE(b.ok()) << n;
  }
}

TEST(RecordCodec, WriterPatchesOnlyWhatWasWritten) {
  RecordWriter w;
  w.zeros(4);
  const Bytes patch = {9, 8};
  w.putAt(2, patch);
  EXPECT_EQ(w.data(), (Bytes{0, 0, 9, 8}));
  // Two bytes at offset 3 would reach offset 5 of a 4-byte buffer, so putAt throws.
  EXPECT_THROW(w.putAt(3, patch), std::out_of_range);
}

}  // namespace
