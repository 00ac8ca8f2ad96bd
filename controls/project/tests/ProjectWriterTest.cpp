/*
 * Checks that WriteProjectBody keeps the model part of a body, as bounded by FindModelPart, and
 * then appends a fresh 'j' chunk of group sizes, a 'k' chunk of furnishing groups and an 'l' chunk
 * of mesh overrides. ReadProjectBody must give back the same tables. Saving an already saved body
 * replaces its furnishing part instead of adding a second one. With FurnishingPart::Kept, groups
 * declined on reading are carried over from the old 'j' and 'k' chunks. New chunks take tag 99,
 * and take mode and flag from an old furnishing header if there is one, else from the last model
 * header.
 */
#include <gtest/gtest.h>

#include "controls/project/ChunkChain.h"
#include "controls/project/ProjectBody.h"
#include "controls/project/ProjectWriter.h"
#include "controls/project/tests/ChainBuilder.h"

namespace kevor {
namespace {

using namespace kevor::testing;

// Two groups with 2 and 1 instances, so the sizes read back as {2, 1}.
std::vector<FurnishingGroup> SomeFurnishing() {
  FurnishingInstance a{{1, 0, 2}, {0.5f, 1, 0.5f}, 0.5f, 1, 2, "ID0000000000000000000001"};
  FurnishingInstance b{{3, 0, 4}, {0.5f, 1, 0.5f}, 1.5f, 1, 2, "ID0000000000000000000002"};
  FurnishingGroup g1{"\\OBJECTS\\A.DMO", 500, "A", "Erstes", 10, 2, 1, {a, b}};
  FurnishingGroup g2{"\\OBJECTS\\B.DMO", 600, "B", "", 20, 1, 0, {a}};
  return {g1, g2};
}
std::vector<MeshOverride> SomeOverrides() {
  // The second override is default-constructed, so unchanged entries must survive too.
  return {MeshOverride{1, 0x00FF00, "C:\\DB\\TEXTURES\\A.BMP", {"", ""}}, MeshOverride{}};
}
Bytes ModelPart() {
  // Only the last model chunk has mode 5 and flag 7; the appended chunks must copy exactly these.
  return ChainBuilder().chunk('d', Bitmap2x2()).tag(1).chunk('e', TextXMesh()).tag(1).chunk('e', TextXMesh())
      .mode(5).flag(7).build();
}
std::vector<ChainChunk> Chunks(const Bytes& body) {
  std::vector<ChainChunk> out;
  WalkChain(body, ChainFormat::Project, [&](const ChainChunk& c) {
    out.push_back(c);
    return true;
  });
  return out;
}

TEST(ProjectWriter, AppendsTheFurnishingPartAndReadsBackWhatItWrote) {
  const Bytes model = ModelPart();
  const Bytes saved = WriteProjectBody(model, SomeFurnishing(), SomeOverrides());
  ASSERT_GT(saved.size(), model.size());
  // The model part stays a byte-for-byte prefix of the saved body.
  EXPECT_EQ(Bytes(saved.begin(), saved.begin() + static_cast<long>(model.size())), model);

  auto chunks = Chunks(saved);
  // Three model chunks plus 'j', 'k' and 'l'.
  ASSERT_EQ(chunks.size(), 6u);
  // With 1-based positions, the first appended header stands one past the model's last byte.
  int64_t expectedPos = static_cast<int64_t>(model.size()) + 1;
  for (size_t i = 3; i < 6; ++i) {
    const ChunkHeader& h = chunks[i].header;
    EXPECT_EQ(h.Kind, "jkl"[i - 3]);
    EXPECT_EQ(chunks[i].position, expectedPos);
    EXPECT_EQ(h.DataPos, expectedPos + 25);
    EXPECT_EQ(h.Tag, 99);
    EXPECT_EQ(h.Mode, 5);  // from the last model header
    EXPECT_EQ(h.Flag, 7);
    // Following NextPos must land on the next header, and after 'l' one past the end of the body.
    expectedPos = h.NextPos;
  }
  EXPECT_EQ(expectedPos, static_cast<int64_t>(saved.size()) + 1);

  ProjectContents p = ReadProjectBody(saved);
  EXPECT_EQ(p.FurnishingSizes, (std::vector<int32_t>{2, 1}));
  EXPECT_TRUE(p.FurnishingCentred);
  EXPECT_EQ(p.FurnishingGroups, SomeFurnishing());
  EXPECT_EQ(p.MeshOverrides, SomeOverrides());
}

TEST(ProjectWriter, ASecondSaveReplacesTheFurnishingPartAndGivesTheSameBody) {
  const Bytes first = WriteProjectBody(ModelPart(), SomeFurnishing(), SomeOverrides());
  // Saving the saved body again gives the same bytes, so the old furnishing part was replaced, not
  // kept beside the new one.
  EXPECT_EQ(WriteProjectBody(first, SomeFurnishing(), SomeOverrides()), first);

  // Changed furnishing replaces the old part; the model part stays.
  auto fewer = SomeFurnishing();
  fewer.pop_back();
  const Bytes second = WriteProjectBody(first, fewer, SomeOverrides());
  EXPECT_EQ(second, WriteProjectBody(ModelPart(), fewer, SomeOverrides()));
  EXPECT_EQ(ReadProjectBody(second).FurnishingGroups, fewer);
}

TEST(ProjectWriter, EmptyTablesGiveChunksWithoutData) {
  const Bytes model = ModelPart();
  const Bytes saved = WriteProjectBody(model, {}, {});
  // Each empty table costs just its 25-byte header.
  ASSERT_EQ(saved.size(), model.size() + 3 * 25);
  for (const auto& c : Chunks(saved)) {
    // Model kinds 'd' and 'e' sort below 'j'.
    if (c.header.Kind < 'j') continue;
    EXPECT_EQ(c.header.Count, 0);
    EXPECT_EQ(c.header.NextPos, c.header.DataPos);
  }
}

TEST(ProjectWriter, WhatTheModelPartKeeps) {
  const Bytes model = ModelPart();
  struct Case {
    const char* what;
    Bytes body;
    size_t kept;
  };
  // The 'e' chunk after 'j' is dropped; only the 'd' and first 'e' chunks, each a header plus its
  // data, are kept.
  const Bytes behindFurnishing = ChainBuilder().chunk('d', Bitmap2x2()).chunk('e', TextXMesh())
      .records('j', 0, {}).chunk('e', TextXMesh()).build();
  // Next::Self makes the 'd' chunk point back at itself, so the walk cannot go on and the body is
  // kept whole.
  const Bytes damaged = ChainBuilder().chunk('d', Bitmap2x2()).next(ChainBuilder::Next::Self)
      .chunk('e', TextXMesh()).records('j', 0, {}).build();
  const Bytes unknownKind = ChainBuilder().chunk('d', Bitmap2x2()).chunk('z', Bytes(4)).records('j', 0, {}).build();
  const Bytes furnishingFirst = ChainBuilder().records('j', 0, {}).chunk('e', TextXMesh()).build();
  const Case cases[] = {
      {"no furnishing part", model, model.size()},
      {"model chunks behind the furnishing are dropped", behindFurnishing, 25 + Bitmap2x2().size() + 25 + TextXMesh().size()},
      {"a broken chain keeps the whole body", damaged, damaged.size()},
      {"an unknown kind keeps the whole body", unknownKind, unknownKind.size()},
      {"a body that starts with furnishing has no model part", furnishingFirst, 0},
      {"a body too short for a header", Bytes(10, 'd'), 10},
  };
  // kept is the byte length FindModelPart reports for each body.
  for (const auto& c : cases) EXPECT_EQ(FindModelPart(c.body).length, c.kept) << c.what;
}

TEST(ProjectWriter, AFurnishingNotLoadedIsReadApartAndCarriedOver) {
  const Bytes saved = WriteProjectBody(ModelPart(), SomeFurnishing(), SomeOverrides());
  // Declined on reading: nothing loaded, the groups kept apart.
  ProjectReadOptions decline;
  // Refusing the furnishing leaves the groups out of FurnishingGroups but keeps them in
  // DeclinedGroups.
  decline.acceptFurnishing = [](int32_t) { return false; };
  const ProjectContents read = ReadProjectBody(saved, decline);
  EXPECT_TRUE(read.FurnishingGroups.empty());
  EXPECT_TRUE(read.FurnishingDeclined);
  EXPECT_TRUE(read.DeclinedCentred);
  EXPECT_EQ(read.DeclinedGroups, SomeFurnishing());

  // Saved again with new overrides: 'j' and 'k' byte for byte, 'l' new.
  const std::vector<MeshOverride> changed{MeshOverride{1, 0x0000FF, "", {"", ""}}, MeshOverride{}};
  // Kept with no groups writes the old 'j' and 'k' data again. The result must equal a fresh save
  // of the full furnishing with the new overrides.
  const Bytes kept = WriteProjectBody(saved, {}, changed, FurnishingPart::Kept);
  EXPECT_EQ(kept, WriteProjectBody(ModelPart(), SomeFurnishing(), changed));

  // A 'j' whose numbers stand elsewhere (in a picture's data) is laid out behind its header.
  records::RecordWriter counts, groups;
  counts.i32(2);
  counts.i32(1);
  records::WriteRecords(groups, SomeFurnishing());
  ChainBuilder b;
  b.chunk('e', TextXMesh()).chunk('d', counts.take()).tag(1);
  // The 'd' header's position plus 25 is where its data, the counts 2 and 1, begins.
  const auto at = static_cast<int32_t>(b.positions()[1] + 25);
  // This 'j' has no bytes of its own; its data position points into the picture. Carrying it over
  // must still give the two groups, in five chunks: 'e', 'd', 'j', 'k', 'l'.
  const Bytes apart = b.records('j', 2, {}).dataPos(at).records('k', 2, groups.take()).records('l', 0, {}).build();
  const Bytes carried = WriteProjectBody(apart, {}, {}, FurnishingPart::Kept);
  EXPECT_EQ(ReadProjectBody(carried).FurnishingGroups, SomeFurnishing());
  EXPECT_EQ(Chunks(carried).size(), 5u);
}

TEST(ProjectWriter, NewChunksTakeModeAndFlagOfAnOldFurnishingHeader) {
  // The old 'j' header's mode 3 and flag 4 win over the mesh header's mode 1 and flag 2.
  const Bytes old = ChainBuilder().chunk('e', TextXMesh()).mode(1).flag(2).records('j', 0, {}).mode(3).flag(4).build();
  for (const auto& c : Chunks(WriteProjectBody(old, SomeFurnishing(), {}))) {
    if (c.header.Kind < 'j') continue;
    EXPECT_EQ(c.header.Mode, 3);
    EXPECT_EQ(c.header.Flag, 4);
  }
}

}  // namespace
}  // namespace kevor
