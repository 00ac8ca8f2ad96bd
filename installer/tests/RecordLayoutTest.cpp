#include <gtest/gtest.h>

#include <cstring>

#include "common/records/RecordReader.h"
#include "common/setup_archive/SetupRecords.h"

namespace {

using namespace pkstub;

template <class T>
void Put(std::vector<uint8_t>& b, size_t at, T v) {
  std::memcpy(b.data() + at, &v, sizeof v);
}

TEST(SetupRecords, EmptyRecordsHaveTheirFixedSizes) {
  EXPECT_EQ(MinFileEntrySize(), 128u);
  EXPECT_EQ(MinComponentSize(), 220u + 128u);
}

TEST(SetupRecords, FileEntryFieldsLieAtTheirOffsets) {
  // An entry with every string empty, assembled by hand; the unread bytes
  // hold junk that must be skipped exactly.
  std::vector<uint8_t> b(128, 0);
  Put<int32_t>(b, 2, 1500);            // size
  Put<double>(b, 6, 44197.25);         // fileDate
  Put<float>(b, 14, 9.5f);             // not read: version
  Put<int16_t>(b, 20, -7);             // not read
  Put<int32_t>(b, 28, 4711);           // position
  Put<int32_t>(b, 32, 900);            // packedSize
  b[36] = 1;                           // compressed
  b[37] = 0x77;                        // not read
  b[38] = 1;                           // slideshow
  b[39] = 1;                           // delete
  Put<int32_t>(b, 40, 1);              // register
  b[44] = 1;                           // associate
  b[53] = 1;                           // groupLink
  b[55] = 1;                           // quickLaunchLink
  b[56] = 0x77;                        // not read
  b[57] = 1;                           // appPaths
  Put<int32_t>(b, 78, 99);             // not read: streamIndex
  Put<uint64_t>(b, 82, 0x0102030405060708ull);  // writeTime
  Put<uint64_t>(b, 90, 0x1112131415161718ull);  // accessTime
  b[98] = 1;                                    // keepIfLarger
  std::memset(b.data() + 99, 0x77, 29);         // not read
  b.push_back(0xAB);                            // the next record

  records::RecordReader r(b);
  SetupFileEntry e;
  ReadSetupFileEntry(r, e);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.u8(), 0xAB);
  EXPECT_EQ(e.size, 1500);
  EXPECT_EQ(e.fileDate, 44197.25);
  EXPECT_EQ(e.position, 4711);
  EXPECT_EQ(e.packedSize, 900);
  EXPECT_EQ(e.compressed, 1);
  EXPECT_EQ(e.slideshow, 1);
  EXPECT_EQ(e.delete_, 1);
  EXPECT_EQ(e.register_, 1);
  EXPECT_EQ(e.associate, 1);
  EXPECT_EQ(e.groupLink, 1);
  EXPECT_EQ(e.desktopLink, 0);
  EXPECT_EQ(e.quickLaunchLink, 1);
  EXPECT_EQ(e.appPaths, 1);
  EXPECT_EQ(e.streamIndex, 0);
  EXPECT_EQ(e.writeTime, 0x0102030405060708ull);
  EXPECT_EQ(e.accessTime, 0x1112131415161718ull);
  EXPECT_EQ(e.keepIfLarger, 1);
}

TEST(SetupRecords, ProfileFieldsLieAtTheirOffsets) {
  // A profile with one component of one entry and a two-byte picture,
  // assembled by hand; unread fixed-size fields hold junk.
  std::vector<uint8_t> b(611, 0);
  b[4] = 3;                                 // dirMode
  b[7] = b[24] = 0x77;                      // not read
  Put<uint16_t>(b, 31, 1);                  // components: one dimension
  Put<int32_t>(b, 33, 999);                 // its count, not trusted
  b[45] = 1;                                // selected
  b[46] = 1;                                // mandatory
  Put<uint16_t>(b, 47, 1);                  // files: one dimension
  Put<int32_t>(b, 57 + 2, 777);             // the entry's size
  Put<int32_t>(b, 185, 1);                  // fileCount
  std::memset(b.data() + 229, 0x77, 160);   // not read
  Put<int32_t>(b, 389, 5);                  // componentCount
  Put<uint16_t>(b, 393, 1);                 // picture: one dimension
  b[403] = 0x42;
  b[404] = 0x43;
  Put<int32_t>(b, 405, 2);                  // pictureSize
  b[413] = 0x77;                            // not read
  Put<uint16_t>(b, 414, 2);                 // setupID
  b[416] = 'I';
  b[417] = 'D';
  b[452] = b[453] = b[454] = 1;             // keepLarger, uninstallInfo, browserOffer
  std::memset(b.data() + 455, 0x77, 156);   // not read

  records::RecordReader r(b);
  SetupProfile p;
  p.components.assign(1, SetupComponent{});
  p.components[0].files.assign(1, SetupFileEntry{});
  p.picture.assign(2, 0);
  ReadSetupProfile(r, p);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.remaining(), 0u);
  EXPECT_EQ(p.dirMode, 3);
  EXPECT_EQ(p.components[0].selected, 1);
  EXPECT_EQ(p.components[0].mandatory, 1);
  EXPECT_EQ(p.components[0].files[0].size, 777);
  EXPECT_EQ(p.components[0].fileCount, 1);
  EXPECT_EQ(p.componentCount, 5);
  EXPECT_EQ(p.picture, (std::vector<uint8_t>{0x42, 0x43}));
  EXPECT_EQ(p.pictureSize, 2);
  EXPECT_EQ(p.setupID, "ID");
  EXPECT_EQ(p.keepLarger, 1);
  EXPECT_EQ(p.uninstallInfo, 1);
  EXPECT_EQ(p.browserOffer, 1);
}

}  // namespace
