// Hand-assembled bytes that pin the on-disk layout: a codec that reads and
// writes with the same mistake would still pass its own round trips.
#include <gtest/gtest.h>

#include "controls/project/ChunkChain.h"
#include "controls/project/ObjectFile.h"
#include "controls/project/ProjectBody.h"
#include "controls/project/ProjectWriter.h"
#include "controls/project/tests/ChainBuilder.h"

namespace kevor {
namespace {

using namespace kevor::testing;

// Builds one 25-byte chunk header, a kind byte followed by six 4-byte fields in the order data
// position, count, next position, tag, mode and flag, so tests can spell out a chain without going
// through the builder.
Bytes Header(uint8_t kind, int32_t dataPos, int32_t count, int32_t nextPos, int32_t tag, int32_t mode,
             int32_t flag) {
  Bytes b;
  PutU8(b, kind);
  for (int32_t v : {dataPos, count, nextPos, tag, mode, flag}) PutI32(b, v);
  return b;
}

// A 'd' chunk with 1000 picture bytes and an 'e' chunk with 5000 mesh bytes.
Bytes WorkedExample() {
  // Positions here are 1-based. The 'd' header fills 1..25, its data runs 26..1025 and the next
  // header is at 1026. The 'e' header fills 1026..1050, its data starts at 1051, and its 5000
  // bytes end at 6050, so its next position 6051 points one past the body.
  Bytes body = Header('d', 26, 1000, 1026, 1, 0, 0);
  PutFill(body, 1000, 0xAA);
  Bytes e = Header('e', 1051, 5000, 6051, 1, 0, 0);
  body.insert(body.end(), e.begin(), e.end());
  PutFill(body, 5000, 'x');
  return body;
}

TEST(ProjectLayout, WorkedExampleIsReadAsLaidOut) {
  const Bytes body = WorkedExample();
  // 25 + 1000 + 25 + 5000 = 6050.
  ASSERT_EQ(body.size(), 6050u);

  std::vector<int64_t> visited;
  // Collects the 1-based header position of each chunk the walk visits.
  WalkChain(body, ChainFormat::Project, [&](const ChainChunk& c) {
    visited.push_back(c.position);
    return true;
  });
  EXPECT_EQ(visited, (std::vector<int64_t>{1, 1026}));

  ProjectContents p = ReadProjectBody(body);
  ASSERT_EQ(p.Pictures.size(), 1u);
  ASSERT_EQ(p.Meshes.size(), 1u);
  // The picture's bytes are a view into the body: position 26 is offset 25 from body.data().
  EXPECT_EQ(p.Pictures[0].Bytes.data(), body.data() + 25);
  EXPECT_EQ(p.Pictures[0].Bytes.size(), 1000u);
  EXPECT_EQ(p.Meshes[0].Bytes.data(), body.data() + 1050);
  EXPECT_EQ(p.Meshes[0].Bytes.size(), 5000u);
  EXPECT_EQ(p.Meshes[0].Tag, 1);
  // One 'd' chunk stands before the mesh.
  EXPECT_EQ(p.Meshes[0].PicturesBefore, 1u);

  // The test builder lays out the same bytes.
  EXPECT_EQ(ChainBuilder().chunk('d', Bytes(1000, 0xAA)).tag(1).chunk('e', Bytes(5000, 'x')).tag(1).build(), body);
}

TEST(ProjectLayout, SavedFurnishingPartStandsBehindTheWorkedExample) {
  const Bytes model = WorkedExample();
  // With no groups and no overrides, the writer still appends header-only 'j', 'k' and 'l' chunks.
  // The first stands at 6051, one past the model part, with data at 6051 + 25 = 6076; a count of 0
  // makes each next position equal its data position. Tag 99 is fixed, and mode and flag are 0
  // like the model's last header.
  const Bytes saved = WriteProjectBody(model, {}, {});
  const Bytes expected = Concat({model,
                                 Header('j', 6076, 0, 6076, 99, 0, 0),
                                 Header('k', 6101, 0, 6101, 99, 0, 0),
                                 Header('l', 6126, 0, 6126, 99, 0, 0)});
  EXPECT_EQ(saved, expected);
}

// One FurnishingInstance: position (1.5, 0, -2), size (0.5, 0.75, 1), angle
// 0.25, floor keys 7 and -1, a 24-character id, 18 reserved bytes.
Bytes InstanceBytes() {
  // Twelve bytes of position, twelve of size, four of angle, two 4-byte floor keys, then a 2-byte
  // length prefix holding 24 for the id.
  Bytes b = {0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0,
             0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x40, 0x3F, 0x00, 0x00, 0x80, 0x3F,
             0x00, 0x00, 0x80, 0x3E,
             0x07, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF,
             24, 0};
  const std::string id = "A1B2C3D4E5F6G7H8I9J0K1L2";
  b.insert(b.end(), id.begin(), id.end());
  // Non-zero reserved bytes 1..18 make a reader that skips them, or a writer that zeroes them,
  // show up as a mismatch.
  for (uint8_t i = 1; i <= 18; ++i) b.push_back(i);
  return b;
}

TEST(ProjectLayout, HandAssembledFurnishingInstance) {
  const Bytes bytes = InstanceBytes();
  // 56 fixed bytes (24 + 4 + 8 + 2 + 18) plus the 24 id characters.
  ASSERT_EQ(bytes.size(), 56u + 24u);
  records::RecordReader r(bytes);
  FurnishingInstance v;
  ASSERT_TRUE(ReadRecord(r, v));
  // Nothing left over means the reader took exactly the record's width.
  EXPECT_EQ(r.remaining(), 0u);
  EXPECT_EQ(v.Position, (std::array<float, 3>{1.5f, 0.0f, -2.0f}));
  EXPECT_EQ(v.Size, (std::array<float, 3>{0.5f, 0.75f, 1.0f}));
  EXPECT_EQ(v.Angle, 0.25f);
  EXPECT_EQ(v.FloorKey1, 7);
  EXPECT_EQ(v.FloorKey2, -1);
  EXPECT_EQ(v.Id, "A1B2C3D4E5F6G7H8I9J0K1L2");
  EXPECT_EQ(v.Reserved[0], 1);
  EXPECT_EQ(v.Reserved[17], 18);

  records::RecordWriter w;
  WriteRecord(w, v);
  EXPECT_EQ(w.data(), bytes);
}

TEST(ProjectLayout, HandAssembledFurnishingGroupWithItsInstanceArray) {
  Bytes g;
  // The path carries the single byte 0xFC. It reads back as the UTF-8 pair C3 BC and must be
  // written back as 0xFC for the byte comparison below to hold.
  PutString(g, "\\OBJECTS\\St\xFC" "hle\\S1.DMO");  // ANSI ü
  PutI32(g, 1234);
  PutString(g, "Stuhl");
  PutString(g, "");
  PutI32(g, 99);
  // The instance count agrees with the one-element array that follows.
  PutI32(g, 1);
  PutU8(g, 1);
  PutArrayPrefix(g, 1);
  const Bytes instance = InstanceBytes();
  g.insert(g.end(), instance.begin(), instance.end());
  PutFill(g, 20, 0xEE);

  records::RecordReader r(g);
  FurnishingGroup v;
  ASSERT_TRUE(ReadRecord(r, v));
  EXPECT_EQ(r.remaining(), 0u);
  EXPECT_EQ(v.Path, "\\OBJECTS\\St\xC3\xBChle\\S1.DMO");
  EXPECT_EQ(v.FileSize, 1234);
  EXPECT_EQ(v.Name, "Stuhl");
  EXPECT_EQ(v.Price, 99);
  EXPECT_EQ(v.InstanceCount, 1);
  EXPECT_EQ(v.Flag, 1);
  ASSERT_EQ(v.Instances.size(), 1u);
  EXPECT_EQ(v.Instances[0].FloorKey1, 7);
  EXPECT_EQ(v.Reserved[19], 0xEE);

  records::RecordWriter w;
  WriteRecord(w, v);
  EXPECT_EQ(w.data(), g);
}

// Every record, filled with distinct values and non-zero reserved bytes, is
// written back byte for byte.
template <class T>
void ExpectStableBytes(const T& value) {
  // Write, read back, compare values, then write again and compare bytes. A field the reader skips
  // fails the value check; one the writer drops fails the byte check.
  records::RecordWriter first;
  WriteRecord(first, value);
  records::RecordReader r(first.data());
  T back;
  ASSERT_TRUE(ReadRecord(r, back));
  EXPECT_EQ(r.remaining(), 0u);
  EXPECT_EQ(back, value);
  records::RecordWriter second;
  WriteRecord(second, back);
  EXPECT_EQ(second.data(), first.data());
}

template <size_t N>
std::array<uint8_t, N> Pattern(uint8_t seed) {
  std::array<uint8_t, N> a{};
  // Wraps modulo 256, e.g. Pattern<4>(2) gives 2, 9, 16, 23, so each reserved byte differs from
  // its neighbours.
  for (size_t i = 0; i < N; ++i) a[i] = static_cast<uint8_t>(seed + i * 7);
  return a;
}

TEST(ProjectLayout, EveryRecordKeepsItsFieldsAndReservedBytes) {
  ExpectStableBytes(CameraPositionRecord{1, 2, 3, 0.5f, -4, 5, "Wohnzimmer \xC3\xA4", Pattern<28>(1)});
  ExpectStableBytes(FloorRecord{11, 12, "EG", PlaceableMetafile(), Pattern<4>(2), {0, 0, 0, 9, 2.5f, 8},
                                {1, 0.25f, 1}, Pattern<40>(3)});
  ExpectStableBytes(RoomRecord{"K\xC3\xBC" "che", 11, 12, Pattern<12>(4), 0x5A, 3,
                               {{0, 0, 0}, {4, 0, 0}, {4, 0, 3}}, Pattern<40>(5)});
  ExpectStableBytes(RoomRecord{});  // no name, no points
  FurnishingInstance a{{1, 0, 2}, {0.5f, 1, 0.5f}, 3.14159f, 11, 12, "ID0000000000000000000001", Pattern<18>(6)};
  FurnishingInstance b = a;
  b.Id = "ID0000000000000000000002";
  ExpectStableBytes(FurnishingGroup{"\\OBJECTS\\TISCH.DMO", 4096, "Tisch", "Eiche", 250, 2, 1, {a, b},
                                    Pattern<20>(7)});
  // 0xFF8040C0 does not fit an int32, so the cast gives a negative colour; the round trip must
  // keep its sign.
  ExpectStableBytes(MeshOverride{1, static_cast<int32_t>(0xFF8040C0), "C:\\DB\\TEXTURES\\HOLZ.BMP",
                                 {"x", "y"}, Pattern<20>(8)});
}

TEST(ProjectLayout, SmallestRecordSizes) {
  // Sums of the field widths with empty strings and arrays; a field left out
  // of a record's description shows here.
  using records::MinSize;
  // An empty string adds only its 2-byte length prefix, as in FurnishingInstance, where 2 stands
  // for the id's prefix.
  EXPECT_EQ(MinSize<ChunkHeader>(), ChunkHeader::kSize);
  EXPECT_EQ(MinSize<CameraPositionRecord>(), 16u + 8 + 2 + 28);
  EXPECT_EQ(MinSize<FloorRecord>(), 8u + 2 + 10 + 4 + 24 + 12 + 40);
  EXPECT_EQ(MinSize<RoomPoint>(), 12u);
  EXPECT_EQ(MinSize<RoomRecord>(), 2u + 8 + 13 + 4 + 10 + 40);
  EXPECT_EQ(MinSize<FurnishingInstance>(), 24u + 4 + 8 + 2 + 18);
  EXPECT_EQ(MinSize<FurnishingGroup>(), 2u + 4 + 2 + 2 + 4 + 4 + 1 + 10 + 20);
  EXPECT_EQ(MinSize<MeshOverride>(), 1u + 4 + 2 + 4 + 20);
  EXPECT_EQ(MinSize<ObjectSizeRecord>(), 20u);
  EXPECT_EQ(MinSize<OutlinePoint>(), 8u);
  EXPECT_EQ(MinSize<ObjectInfoRecord>(), 510u);
}

}  // namespace
}  // namespace kevor
