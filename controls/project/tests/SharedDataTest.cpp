// Chains whose chunks all point at one shared table: each walk reads at most
// kChainWorkFactor x the body, whatever the number of chunks.
#include <gtest/gtest.h>

#include "controls/project/ChunkChain.h"
#include "controls/project/ObjectFile.h"
#include "controls/project/ProjectBody.h"
#include "controls/project/tests/ChainBuilder.h"

namespace kevor {
namespace {

using namespace kevor::testing;

// A chunk of `kind` holds `table` (`count` elements) behind what `b` holds;
// `repeats` header-only chunks of that kind follow, all pointing at it.
Bytes SharedTable(ChainBuilder b, uint8_t kind, int32_t count, const Bytes& table, int repeats) {
  // The table chunk comes first; its data begins one header width past its position.
  b.records(kind, count, table);
  const auto tablePos = static_cast<int32_t>(b.positions().back() + ChunkHeader::kSize);
  // Each repeat is a bare header whose data position reuses the table, so a reader that followed
  // each one naively would read the table repeats + 1 times.
  for (int i = 0; i < repeats; ++i) b.records(kind, count, {}).dataPos(tablePos);
  return b.build();
}

TEST(SharedData, ProjectChunksSharingOneTableReadItABoundedNumberOfTimes) {
  const Bytes views = Encode(std::vector<CameraPositionRecord>(200, CameraPositionRecord{1, 2, 3, 0, 0, 0, "V"}));
  records::RecordWriter floor;
  // One floor with an 8000-byte picture; each chunk that reads it appends a floor of that size.
  WriteRecord(floor, FloorRecord{1, 2, "F", Bytes(8000, 7)});
  MeshOverride textured;
  textured.Changed = 1;
  textured.TexturePath = "C:\\T\\a.bmp";
  const Bytes overrides = Encode(std::vector<MeshOverride>(300, textured));
  FurnishingGroup group;
  group.InstanceCount = 100;
  group.Instances.resize(100);
  const Bytes groups = Encode(std::vector<FurnishingGroup>{group});
  ChainBuilder mesh;
  // Overrides are only held up to the number of meshes, so the 'l' case starts with one mesh.
  mesh.chunk('e', Bytes(10, 'x'));
  ChainBuilder sizes;
  sizes.records('j', 1, Bytes{100, 0, 0, 0});

  struct Case {
    const char* what;
    Bytes body;
  };
  const Case cases[] = {
      {"viewpoints", SharedTable(ChainBuilder(), 'f', 200, views, 2000)},
      {"floors", SharedTable(ChainBuilder(), 'g', 1, floor.data(), 2000)},
      {"mesh bytes", SharedTable(ChainBuilder(), 'e', 9000, Bytes(9000, 'x'), 2000)},
      {"picture bytes", SharedTable(ChainBuilder(), 'd', 9000, Bytes(9000, 'x'), 2000)},
      {"room sizes", SharedTable(ChainBuilder(), 'h', 3000, Bytes(12000, 0), 2000)},
      {"overrides", SharedTable(mesh, 'l', 300, overrides, 2000)},
      {"furnishing", SharedTable(sizes, 'k', 1, groups, 2000)},
  };
  for (const auto& [what, body] : cases) {
    ProjectContents p = ReadProjectBody(body);
    // Bytes read across all chunks stay within kChainWorkFactor times the body, though the table
    // is referenced 2001 times.
    EXPECT_LE(p.ChunkDataRead, kChainWorkFactor * body.size()) << what;
    EXPECT_GT(p.ChunkDataRead, body.size() / 2) << what;  // the table itself was read
    // Appending kinds hold no more than the budget's worth.
    EXPECT_LE(p.Floors.size() * 8000, kChainWorkFactor * body.size()) << what;
    uint64_t meshBytes = 0;
    for (const auto& m : p.Meshes) meshBytes += m.Bytes.size();
    EXPECT_LE(meshBytes, kChainWorkFactor * body.size()) << what;
    // Overrides never outnumber the meshes read.
    EXPECT_LE(p.MeshOverrides.size(), p.Meshes.size()) << what;
  }
}

TEST(SharedData, OutlinesSharingOneTableStayWithinTheBudget) {
  Bytes points;
  for (int i = 0; i < 4000; ++i) {
    PutI32(points, i);
    PutI32(points, -i);
  }
  // 4000 points of 8 bytes, one 32000-byte table, referenced by 3000 bare outline headers of kind
  // 13.
  const Bytes body = SharedTable(ChainBuilder(ChainBuilder::Next::Zero), 13, 4000, points, 3000);
  ObjectContents o = ReadObjectBody(body);
  EXPECT_LE(o.ChunkDataRead, kChainWorkFactor * body.size());
  // Each line holds two OutlinePoints.
  EXPECT_LE(o.Lines.size() * 2 * sizeof(OutlinePoint), kChainWorkFactor * body.size());
  // The table alone yields 2000 lines, so at least its first reading must be kept.
  EXPECT_GE(o.Lines.size(), 2000u);
}

TEST(SharedData, AChainLaidOutByTheWriterReadsEachByteOnce) {
  const Bytes data = Encode(std::vector<CameraPositionRecord>(3));
  const Bytes body = ChainBuilder().chunk('e', Bytes(40, 'x')).records('f', 3, data).chunk('d', Bytes(5, 1)).build();
  ProjectContents p = ReadProjectBody(body);
  // Without shared data each data byte is counted exactly once: 40 mesh bytes, the three views and
  // 5 picture bytes.
  EXPECT_EQ(p.ChunkDataRead, 40 + data.size() + 5);
  EXPECT_EQ(p.CameraPositions.size(), 3u);
}

// Overrides past the meshes are read through but not held.
TEST(SharedData, OverridesWithoutAMeshAreNotHeld) {
  MeshOverride coloured;
  coloured.Changed = 1;
  coloured.Color = 9;
  const Bytes body = ChainBuilder()
                         .chunk('e', Bytes(10, 'x'))
                         .records('l', 50000, Encode(std::vector<MeshOverride>(50000, coloured)))
                         .build();
  ProjectContents p = ReadProjectBody(body);
  // One mesh, so only the first of the 50000 overrides is kept.
  ASSERT_EQ(p.MeshOverrides.size(), 1u);
  EXPECT_EQ(p.MeshOverrides[0].Color, 9);
}

}  // namespace
}  // namespace kevor
