// Reading metafile headers and record lists.
#include <gtest/gtest.h>

#include "Fixtures.h"
#include "platform/pictures/Metafile.h"
#include "platform/pictures/Units.h"

namespace pictures {
namespace {

// At the default 96 units per inch, units equal pixels, and HIMETRIC is units * 2540 / inch,
// rounded.
TEST(Metafile, PlaceableHeaderGivesTheNaturalSize) {
  Metafile mf;
  ASSERT_EQ(Metafile::Parse(fixtures::Wmf(155, 400).record(0x0103, {8}).bytes(), mf), Status::Ok);
  EXPECT_EQ(mf.widthPixels(), 155);
  EXPECT_EQ(mf.heightPixels(), 400);
  EXPECT_EQ(mf.widthHimetric(), 4101);  // 155 * 2540 / 96 = 4101.04
  EXPECT_EQ(mf.heightHimetric(), 10583);
  ASSERT_EQ(mf.records().size(), 2u);  // the record and the end
  EXPECT_EQ(mf.records()[0].function, 0x0103);
  EXPECT_EQ(mf.records()[0].params.size(), 2u);

  // 1440 units at 1440 per inch is one inch, so 96 pixels. The 720-unit height is half an inch:
  // 1270 HIMETRIC.
  ASSERT_EQ(Metafile::Parse(fixtures::Wmf(1440, 720, 1440).bytes(), mf), Status::Ok);
  EXPECT_EQ(mf.widthPixels(), 96);
  EXPECT_EQ(mf.heightHimetric(), 1270);
}

TEST(Metafile, HimetricConversionRoundsToNearest) {
  // 2540 / 96 = 26.46 HIMETRIC per pixel, rounded to 26.
  EXPECT_EQ(PixelsToHimetric(1), 26);  // 26.46
  EXPECT_EQ(PixelsToHimetric(32), 847);
  EXPECT_EQ(HimetricToPixels(847), 32);
  for (int px : {1, 15, 16, 155, 400, 1024}) EXPECT_EQ(HimetricToPixels(PixelsToHimetric(px)), px);
  EXPECT_EQ(MulDivRound(-3, 1, 2), -2);  // halves away from zero
}

TEST(Metafile, DamagedFilesAreRefused) {
  fixtures::Bytes good = fixtures::Wmf(10, 10).record(0x0418, {0, 0, 5, 5}).bytes();
  Metafile mf;
  struct Case {
    const char* name;
    size_t at;  // byte to patch (16 bits), or the length to cut to
    uint32_t value;
    bool cut;
    Status want;
  };
  // The offsets follow the file layout. The 22-byte placeable header has its bounding box right
  // edge at 10 and units per inch at 14. The standard header starts at 22, and the first record's
  // 32-bit size at 40. Cutting to 44 leaves 4 bytes of that record.
  const Case cases[] = {
      {"zero units per inch", 14, 0, false, Status::Corrupt},
      {"empty bounding box", 10, 0, false, Status::Corrupt},
      {"bad header size", 22 + 2, 7, false, Status::Corrupt},
      {"record of size 0", 40, 0, false, Status::Corrupt},
      {"record beyond the end", 40, 500, false, Status::Truncated},
      {"cut in the placeable header", 12, 0, true, Status::Truncated},
      {"cut in the standard header", 30, 0, true, Status::Truncated},
      {"cut inside a record", 44, 0, true, Status::Truncated},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fixtures::Bytes b = good;
    // A case either cuts the file to `at` bytes or overwrites the 16 bits there.
    if (c.cut) b.resize(c.at);
    else b.patch16(c.at, c.value);
    EXPECT_EQ(Metafile::Parse(b, mf), c.want);
  }
  // Without the placeable header the file is no picture of its own.
  std::vector<uint8_t> bare(good.begin() + 22, good.end());
  EXPECT_EQ(Metafile::Parse(bare, mf), Status::UnknownFormat);
  // With the third argument false, a file without the placeable header parses but has no natural
  // size, so the width reads 0.
  EXPECT_EQ(Metafile::Parse(bare, mf, false), Status::Ok);
  EXPECT_EQ(mf.widthPixels(), 0);
}

}  // namespace
}  // namespace pictures
