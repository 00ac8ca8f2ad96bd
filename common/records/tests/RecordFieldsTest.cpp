/*
 * Checks that one Fields description per record drives writing, reading and minimum-size counting
 * alike. Sample's bytes are compared with a hand-built little-endian image, read back to an equal
 * value with nothing left over, and its MinSize is summed field by field. A second test shows that
 * an array of records whose claimed count cannot fit is refused before anything is added.
 */
#include <gtest/gtest.h>

#include "common/records/RecordFields.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Point {
  int16_t X = 0, Y = 0;
  template <class Io, class Self>
  static void Fields(Io& io, Self& v) {
    io(v.X, v.Y);
  }
  bool operator==(const Point&) const = default;
};

struct Sample {
  uint8_t Flag = 0;
  int32_t Count = 0;
  double Date = 0;
  std::string Name;
  std::string Code;  // 3 bytes on disk
  std::array<int16_t, 2> Pair{};
  std::vector<uint8_t> Blob;
  std::vector<Point> Points;
  Point Origin;
  std::array<uint8_t, 2> Reserved{};
  template <class Io, class Self>
  static void Fields(Io& io, Self& v) {
    io(v.Flag, v.Count, v.Date, v.Name, records::FixedText{v.Code, 3}, v.Pair, v.Blob, v.Points, v.Origin,
       v.Reserved);
  }
  bool operator==(const Sample&) const = default;
};

TEST(RecordFields, OneDescriptionReadsWritesAndMeasures) {
  const Sample s{1, -2, 1.0, "Ab", "XY ", {3, 4}, {9}, {{5, 6}}, {7, 8}, {0xEE, 0xFF}};
  // Count -2 is FE FF FF FF in little-endian two's complement, and Date 1.0 is the IEEE double
  // 0x3FF0000000000000 stored low byte first.
  const Bytes expected = {1,                                        // Flag
                          0xFE, 0xFF, 0xFF, 0xFF,                   // Count
                          0, 0, 0, 0, 0, 0, 0xF0, 0x3F,             // Date
                          2, 0, 'A', 'b',                           // Name
                          'X', 'Y', ' ',                            // Code
                          3, 0, 4, 0,                               // Pair
                          1, 0, 1, 0, 0, 0, 1, 0, 0, 0, 9,          // Blob
                          1, 0, 1, 0, 0, 0, 1, 0, 0, 0, 5, 0, 6, 0, // Points
                          7, 0, 8, 0,                               // Origin
                          0xEE, 0xFF};
  records::RecordWriter w;
  WriteRecord(w, s);
  ASSERT_EQ(w.data(), expected);

  records::RecordReader r(expected);
  Sample back;
  ASSERT_TRUE(ReadRecord(r, back));
  EXPECT_EQ(back, s);
  EXPECT_EQ(r.remaining(), 0u);

  // Empty fields: Name costs only its 2-byte length, Code its fixed 3 bytes, and Blob and Points
  // their 10 prefix bytes with no elements, 48 in all.
  EXPECT_EQ(records::MinSize<Sample>(), 1u + 4 + 8 + 2 + 3 + 4 + 10 + 10 + 4 + 2);
}

TEST(RecordFields, ArraysOfRecordsAreCheckedAgainstTheirSmallestSize) {
  // Five points claimed, four bytes each, but only 19 bytes there.
  Bytes data = {1, 0, 5, 0, 0, 0, 1, 0, 0, 0};
  data.resize(data.size() + 19, 0);
  records::RecordReader r(data);
  std::vector<Point> points;
  records::FieldReader in(r);
  in(points);
  // Five points need at least 20 bytes, one more than there are, so the read fails and the vector
  // stays empty.
  EXPECT_FALSE(r.ok());
  EXPECT_TRUE(points.empty());
}

}  // namespace
