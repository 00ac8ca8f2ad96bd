/*
 * Tests ReadObjectBody on catalogue object chains built with ChainBuilder's Zero end rule. It
 * covers a whole object, texture names, repeated size and outline chunks, project bodies read as
 * objects, chunks whose data does not fit, and size and info records decoded from hand-laid bytes.
 * The helpers lay out fixed-size payloads: 64-byte names, int32 point pairs, 20-byte size records
 * and 510-byte info records.
 */
#include <gtest/gtest.h>

#include <functional>

#include "controls/project/ObjectFile.h"
#include "controls/project/tests/ChainBuilder.h"

namespace kevor {
namespace {

using namespace kevor::testing;
using Next = ChainBuilder::Next;

// Names always take 64 bytes, padded with blanks or the given byte; longer names are cut to 64.
Bytes Name(const std::string& name, char pad = ' ') {
  Bytes b(name.begin(), name.end());
  b.resize(64, static_cast<uint8_t>(pad));
  return b;
}
Bytes Points(std::initializer_list<std::pair<int32_t, int32_t>> points) {
  Bytes b;
  for (auto [x, y] : points) {
    PutI32(b, x);
    PutI32(b, y);
  }
  return b;
}
// Three floats, then 8 reserved bytes, 20 bytes in all.
Bytes SizeData(float x, float y, float z) {
  Bytes b;
  PutF32(b, x);
  PutF32(b, y);
  PutF32(b, z);
  PutFill(b, 8, 0xAB);
  return b;
}
// A 16-bit value, 500 blank-padded text bytes and 8 reserved bytes, 510 bytes in all.
Bytes InfoData(int16_t value, const std::string& textPrefix) {
  Bytes b;
  PutI16(b, value);
  Bytes text(textPrefix.begin(), textPrefix.end());
  text.resize(500, ' ');
  b.insert(b.end(), text.begin(), text.end());
  PutFill(b, 8, 0xCD);
  return b;
}

TEST(ObjectFile, AWholeObjectIsRead) {
  const Bytes body = ChainBuilder(Next::Zero)
                         .chunk(1, Name("holz.bmp"))
                         .chunk(2, Bitmap2x2())
                         .chunk(5, Bytes(7, 0xEE))  // passed over
                         .chunk(3, TextXMesh())
                         .chunk(9, TextXMesh())
                         .chunk(11, SizeData(150, 75, 60)).count(0)  // Count is not read here
                         .records(13, 5, Points({{0, 0}, {10, 0}, {10, 0}, {10, 8}, {3, 4}}))
                         .chunk(14, InfoData(3, "Stuhl"))
                         .build();
  // Kind 5 is skipped, kinds 3 and 9 both become meshes, and the five points of kind 13 are turned
  // into three lines.
  ObjectContents o = ReadObjectBody(body);
  ASSERT_EQ(o.Pictures.size(), 1u);
  // The name keeps its padding: 8 characters plus 56 blanks.
  EXPECT_EQ(o.Pictures[0].Name, std::string("holz.bmp") + std::string(56, ' '));
  EXPECT_EQ(Bytes(o.Pictures[0].Bytes.begin(), o.Pictures[0].Bytes.end()), Bitmap2x2());
  ASSERT_EQ(o.Meshes.size(), 2u);
  EXPECT_EQ(o.Meshes[0].Kind, 3);
  EXPECT_EQ(o.Meshes[1].Kind, 9);
  // The one picture, the kind 2 bitmap, was read before this mesh.
  EXPECT_EQ(o.Meshes[1].PicturesBefore, 1u);
  ASSERT_TRUE(o.Size);
  EXPECT_EQ(o.Size->SizeX, 150);
  EXPECT_EQ(o.Size->SizeZ, 60);
  EXPECT_EQ(o.Size->Reserved[7], 0xAB);
  // An odd point count: the last line ends at (0, 0).
  EXPECT_EQ(o.Lines, (std::vector<OutlineLine>{{0, 0, 10, 0}, {10, 0, 10, 8}, {3, 4, 0, 0}}));
  ASSERT_TRUE(o.Info);
  EXPECT_EQ(o.Info->Value, 3);
  // Plain ASCII text keeps all 500 bytes; HandAssembledRecords shows a non-ASCII byte growing as
  // it is converted.
  EXPECT_EQ(o.Info->Text.size(), 500u);
  EXPECT_EQ(o.Info->Text.substr(0, 6), "Stuhl ");
}

TEST(ObjectFile, TextureNamesApplyToTheFollowingPictures) {
  const Bytes body = ChainBuilder(Next::Zero)
                         .chunk(2, Bitmap2x2())  // before any name
                         .chunk(1, Name("a.bmp"))
                         .chunk(1, Name("b.bmp", '\0'))
                         .chunk(2, Bitmap2x2())
                         .chunk(2, Bitmap2x2())
                         .build();
  // The first picture comes before any name; after that, each name chunk names the pictures that
  // follow it until the next name chunk.
  ObjectContents o = ReadObjectBody(body);
  ASSERT_EQ(o.Pictures.size(), 3u);
  EXPECT_FALSE(o.Pictures[0].Name);
  // NUL padding is kept: trimming blanks must not make it match.
  EXPECT_EQ(o.Pictures[1].Name, std::string("b.bmp") + std::string(59, '\0'));
  EXPECT_EQ(o.Pictures[2].Name, o.Pictures[1].Name);
}

TEST(ObjectFile, TheLastSizeCountsAndOutlinesAppend) {
  const Bytes body = ChainBuilder(Next::Zero)
                         .chunk(11, SizeData(1, 1, 1))
                         .records(13, 2, Points({{1, 2}, {3, 4}}))
                         .chunk(11, SizeData(2, 2, 2))
                         .records(13, 0, {})
                         .records(13, 2, Points({{5, 6}, {7, 8}}))
                         .build();
  ObjectContents o = ReadObjectBody(body);
  // The second size chunk replaced the first, while the outline chunks were appended and the empty
  // one added nothing.
  EXPECT_EQ(o.Size->SizeY, 2);
  EXPECT_EQ(o.Lines, (std::vector<OutlineLine>{{1, 2, 3, 4}, {5, 6, 7, 8}}));
}

TEST(ObjectFile, ProjectsAndObjectsDoNotReadAsEachOther) {
  // A project chain whose first kind, 'd', lies outside the object kinds, so nothing at all is
  // read.
  const Bytes project = ChainBuilder().chunk('d', Bitmap2x2()).chunk('e', TextXMesh()).build();
  ObjectContents o = ReadObjectBody(project);
  EXPECT_TRUE(o.Pictures.empty() && o.Meshes.empty() && o.Lines.empty() && !o.Size);

  // Kind 0 as the first chunk ends the walk before the mesh behind it.
  const Bytes first0 = ChainBuilder(Next::Zero).chunk(0, Bytes(4)).chunk(3, TextXMesh()).build();
  EXPECT_TRUE(ReadObjectBody(first0).Meshes.empty());
}

TEST(ObjectFile, ChunksWhoseDataDoesNotFitEndTheChain) {
  using Add = std::function<void(ChainBuilder&)>;
  const std::pair<const char*, Add> cases[] = {
      {"outline count far beyond the data", [](ChainBuilder& b) { b.records(13, 0x7FFFFFFF, Bytes(16)); }},
      {"mesh bytes beyond the data", [](ChainBuilder& b) { b.records(3, 100000, Bytes(16)); }},
      {"picture bytes beyond the data", [](ChainBuilder& b) { b.records(2, 0x7FFFFFFF, Bytes(16)); }},
      {"short name", [](ChainBuilder& b) { b.chunk(1, Bytes(10)).dataPos(-1); }},
      {"size record cut short", [](ChainBuilder& b) { b.chunk(11, Bytes(19)).nextPos(0x7FFFFFF0); }},
      {"info record past the end", [](ChainBuilder& b) { b.chunk(14, Bytes(4)).dataPos(0x7FFFFFFF); }},
  };
  // Each bad chunk sits between two meshes, so finding only the first mesh shows the walk ended at
  // the bad chunk instead of skipping over it.
  for (const auto& [what, add] : cases) {
    ChainBuilder b(Next::Zero);
    b.chunk(3, TextXMesh());
    add(b);
    b.chunk(9, TextXMesh());
    ObjectContents o = ReadObjectBody(b.build());
    EXPECT_EQ(o.Meshes.size(), 1u) << what;
  }
}

TEST(ObjectFile, HandAssembledRecords) {
  const Bytes size = {0x00, 0x00, 0x16, 0x43, 0x00, 0x00, 0x96, 0x42, 0x00, 0x00, 0x70, 0x42,
                      1, 2, 3, 4, 5, 6, 7, 8};  // 150, 75, 60
  // Little-endian floats 150, 75 and 60, then 8 reserved bytes that are kept as they are.
  records::RecordReader r(size);
  ObjectSizeRecord s;
  ASSERT_TRUE(ReadRecord(r, s));
  EXPECT_EQ(s, (ObjectSizeRecord{150, 75, 60, {1, 2, 3, 4, 5, 6, 7, 8}}));

  Bytes info = InfoData(-2, "\xC4");  // ANSI Ä
  records::RecordReader ri(info);
  ObjectInfoRecord i;
  // The reader must take exactly the 510 bytes of the record.
  ASSERT_TRUE(ReadRecord(ri, i));
  EXPECT_EQ(ri.remaining(), 0u);
  EXPECT_EQ(i.Value, -2);
  // The ANSI byte comes out as its 2-byte UTF-8 form, followed by the first padding blank.
  EXPECT_EQ(i.Text.substr(0, 3), "\xC3\x84 ");
  EXPECT_EQ(i.Reserved[0], 0xCD);
}

}  // namespace
}  // namespace kevor
