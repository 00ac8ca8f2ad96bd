/*
 * Tests ReadProjectBody on project chains built with ChainBuilder. Each chunk kind from 'd' to 'l'
 * must land in its table, and counts and tags steer how pictures, floors and meshes are taken.
 * Some tables are kept only when an earlier chunk agrees with them, and a callback can decline
 * furnishing. Hostile or cut-off bodies must end the walk without partial records, and a last test
 * checks that reading cost grows in step with project size. The helpers build records whose counts
 * match their arrays, so only the tests that break them on purpose disagree.
 */
#include <gtest/gtest.h>

#include <functional>

#include "controls/project/ProjectBody.h"
#include "controls/project/tests/ChainBuilder.h"
#include "platform/base/Growth.h"

namespace kevor {
namespace {

using namespace kevor::testing;

// Plain int32 values back to back, as the 'h' and 'j' size tables hold them.
Bytes Counts(std::initializer_list<int32_t> values) {
  Bytes b;
  for (int32_t v : values) PutI32(b, v);
  return b;
}
// A floor whose second key is one above the first and whose plan is the placeable metafile; the
// hostile test counts on its bytes starting with the two int32 keys and the 16-bit length of
// "Floor".
Bytes FloorData(int32_t key) {
  records::RecordWriter w;
  WriteRecord(w, FloorRecord{key, key + 1, "Floor", PlaceableMetafile()});
  return w.take();
}
// PointCount always matches the size of Points.
RoomRecord Room(std::string name, int points) {
  RoomRecord r;
  r.Name = std::move(name);
  r.PointCount = points;
  r.Points.resize(static_cast<size_t>(points));
  return r;
}
MeshOverride Override(int32_t color) {
  MeshOverride o;
  o.Changed = 1;
  o.Color = color;
  return o;
}
// InstanceCount always matches the size of Instances.
FurnishingGroup Group(std::string name, int instances) {
  FurnishingGroup g;
  g.Name = std::move(name);
  g.InstanceCount = instances;
  g.Instances.resize(static_cast<size_t>(instances));
  return g;
}

TEST(ProjectBody, EveryKindIsReadIntoItsTable) {
  const std::vector<CameraPositionRecord> views = {{1, 2, 3, 0.5f, 0, 0, "Eingang"}, {4, 5, 6, 1, 0, 0, "Bad"}};
  const std::vector<RoomRecord> rooms = {Room("Flur", 4), Room("Bad", 3)};
  const std::vector<FurnishingGroup> groups = {Group("Stuhl", 2)};
  // 'h' and 'j' carry the counts that 'i' and 'k' must agree with, and tag 99 on 'j' is what makes
  // FurnishingCentred true here.
  const Bytes body = ChainBuilder()
                         .chunk('d', Bitmap2x2()).tag(7)
                         .chunk('e', TextXMesh()).tag(7)
                         .records('f', 2, Encode(views))
                         .chunk('g', FloorData(10))
                         .records('h', 2, Counts({4, 3}))
                         .records('i', 2, Encode(rooms))
                         .records('j', 1, Counts({2})).tag(99)
                         .records('k', 1, Encode(groups))
                         .records('l', 1, Encode(std::vector<MeshOverride>{Override(0x123456)}))
                         .build();
  ProjectContents p = ReadProjectBody(body);
  ASSERT_EQ(p.Pictures.size(), 1u);
  EXPECT_EQ(Bytes(p.Pictures[0].Bytes.begin(), p.Pictures[0].Bytes.end()), Bitmap2x2());
  ASSERT_EQ(p.Meshes.size(), 1u);
  EXPECT_EQ(Bytes(p.Meshes[0].Bytes.begin(), p.Meshes[0].Bytes.end()), TextXMesh());
  EXPECT_EQ(p.CameraPositions, views);
  ASSERT_EQ(p.Floors.size(), 1u);
  EXPECT_EQ(p.Floors[0].Plan, PlaceableMetafile());
  EXPECT_EQ(p.RoomSizes, (std::vector<int32_t>{4, 3}));
  EXPECT_EQ(p.Rooms, rooms);
  EXPECT_EQ(p.FurnishingSizes, (std::vector<int32_t>{2}));
  EXPECT_TRUE(p.FurnishingCentred);
  EXPECT_EQ(p.FurnishingGroups, groups);
  ASSERT_EQ(p.MeshOverrides.size(), 1u);
  EXPECT_EQ(p.MeshOverrides[0].Color, 0x123456);
  // No 'd' chunk carried flag 1, so this is not a panorama project.
  EXPECT_FALSE(p.PanoramaProject);
}

TEST(ProjectBody, PicturesFloorsAndMeshesFollowTheirCounts) {
  // An empty 'd' with flag 1 marks a panorama project without adding a picture, a 'g' with Count 0
  // adds no floor, yet an 'e' with Count 0 still adds an empty mesh.
  const Bytes body = ChainBuilder()
                         .chunk('d').flag(1)          // overview mark without a picture
                         .chunk('e', TextXMesh())     // before any picture
                         .chunk('d', Bitmap2x2()).tag(3)
                         .chunk('g', FloorData(1)).count(0)  // no floor
                         .chunk('g', FloorData(2)).count(1)
                         .chunk('e').count(0)         // takes a mesh number all the same
                         .build();
  ProjectContents p = ReadProjectBody(body);
  EXPECT_TRUE(p.PanoramaProject);
  ASSERT_EQ(p.Pictures.size(), 1u);
  EXPECT_EQ(p.Pictures[0].Tag, 3);
  ASSERT_EQ(p.Meshes.size(), 2u);
  // The first mesh came before the only picture and the second came after it.
  EXPECT_EQ(p.Meshes[0].PicturesBefore, 0u);
  EXPECT_EQ(p.Meshes[1].PicturesBefore, 1u);
  EXPECT_TRUE(p.Meshes[1].Bytes.empty());
  // Each of the two meshes has an override slot, though no 'l' chunk was given.
  EXPECT_EQ(p.MeshOverrides.size(), 2u);
  ASSERT_EQ(p.Floors.size(), 1u);
  EXPECT_EQ(p.Floors[0].Key1, 2);
}

TEST(ProjectBody, TablesThatDependOnAnEarlierChunk) {
  const Bytes rooms = Encode(std::vector<RoomRecord>{Room("A", 1), Room("B", 1)});
  const Bytes groups = Encode(std::vector<FurnishingGroup>{Group("G", 1)});
  struct Case {
    const char* what;
    Bytes body;
    size_t rooms, groups;
  };
  // Rooms are kept only after an 'h' of the same count, and only if no later 'h' replaces it;
  // furnishing groups likewise need an earlier 'j' of equal count.
  const Case cases[] = {
      {"rooms before their sizes", ChainBuilder().chunk('e').count(0).records('i', 2, rooms).records('h', 2, Counts({1, 1})).build(), 0, 0},
      {"room counts differ", ChainBuilder().records('h', 3, Counts({1, 1, 1})).records('i', 2, rooms).build(), 0, 0},
      {"rooms match", ChainBuilder().records('h', 2, Counts({1, 1})).records('i', 2, rooms).build(), 2, 0},
      {"a later 'h' drops the rooms", ChainBuilder().records('h', 2, Counts({1, 1})).records('i', 2, rooms).records('h', 2, Counts({5, 5})).build(), 0, 0},
      {"furnishing without sizes", ChainBuilder().records('k', 1, groups).build(), 0, 0},
      {"furnishing counts differ", ChainBuilder().records('j', 2, Counts({1, 1})).records('k', 1, groups).build(), 0, 0},
      {"furnishing matches", ChainBuilder().records('j', 1, Counts({1})).records('k', 1, groups).build(), 0, 1},
  };
  for (const auto& c : cases) {
    ProjectContents p = ReadProjectBody(c.body);
    EXPECT_EQ(p.Rooms.size(), c.rooms) << c.what;
    EXPECT_EQ(p.FurnishingGroups.size(), c.groups) << c.what;
  }
}

TEST(ProjectBody, DeclinedFurnishingIsNotLoaded) {
  const Bytes body = ChainBuilder()
                         .records('j', 1, Counts({1})).tag(99)
                         .records('k', 1, Encode(std::vector<FurnishingGroup>{Group("G", 1)}))
                         .build();
  std::vector<int32_t> asked;
  ProjectReadOptions no;
  // Called once, with 1; declining drops the sizes and groups and leaves tag 99 without effect.
  no.acceptFurnishing = [&](int32_t count) {
    asked.push_back(count);
    return false;
  };
  ProjectContents p = ReadProjectBody(body, no);
  EXPECT_EQ(asked, (std::vector<int32_t>{1}));
  EXPECT_TRUE(p.FurnishingSizes.empty());
  EXPECT_TRUE(p.FurnishingGroups.empty());
  EXPECT_FALSE(p.FurnishingCentred);
}

TEST(ProjectBody, OverridesBelongToTheMeshesReadBeforeThem) {
  // When the second 'l' arrives only three meshes exist: the first three overrides are kept, and
  // the mesh after it gets a default override.
  const Bytes five = Encode(std::vector<MeshOverride>{Override(1), Override(2), Override(3), Override(4), Override(5)});
  const Bytes body = ChainBuilder()
                         .records('l', 5, five)  // no mesh yet: dropped
                         .chunk('e', TextXMesh()).chunk('e', TextXMesh()).chunk('e', TextXMesh())
                         .records('l', 5, five)
                         .chunk('e', TextXMesh())
                         .build();
  ProjectContents p = ReadProjectBody(body);
  ASSERT_EQ(p.MeshOverrides.size(), 4u);
  EXPECT_EQ(p.MeshOverrides[0].Color, 1);
  EXPECT_EQ(p.MeshOverrides[2].Color, 3);
  EXPECT_EQ(p.MeshOverrides[3], MeshOverride{});
}

CameraPositionRecord View(float x) {
  CameraPositionRecord v;
  v.X = x;
  return v;
}

TEST(ProjectBody, ALaterChunkReplacesTheViewpoints) {
  const Bytes body = ChainBuilder()
                         .records('f', 2, Encode(std::vector<CameraPositionRecord>{View(1), View(2)}))
                         .records('f', 1, Encode(std::vector<CameraPositionRecord>{View(3)}))
                         .build();
  // The second 'f' replaced the table of two instead of adding to it.
  ProjectContents p = ReadProjectBody(body);
  ASSERT_EQ(p.CameraPositions.size(), 1u);
  EXPECT_EQ(p.CameraPositions[0].X, 3);
}

// Each hostile chunk stands between two meshes: the walk must end at it,
// keep what came before and not crash or allocate from its counts.
TEST(ProjectBody, HostileChunksEndTheWalk) {
  // A floor whose plan array announces 0x7FFFFFF0 elements but has only 100 bytes behind it.
  Bytes hugePlan;
  PutI32(hugePlan, 1);
  PutI32(hugePlan, 2);
  PutString(hugePlan, "F");
  PutArrayPrefix(hugePlan, 0x7FFFFFF0);
  PutFill(hugePlan, 100, 0);
  Bytes twoDimensions = FloorData(1);
  // Byte 15 comes after the 8 key bytes, the 2-byte name length and the 5 bytes of "Floor".
  twoDimensions[8 + 2 + 5] = 2;  // dimension count of the plan
  // A furnishing group laid out by hand whose instance array announces 0xFFFFFFFF elements over
  // 200 bytes.
  Bytes hugeInstances;
  PutString(hugeInstances, "P");
  PutI32(hugeInstances, 0);
  PutString(hugeInstances, "");
  PutString(hugeInstances, "");
  PutI32(hugeInstances, 0);
  PutI32(hugeInstances, 1);
  PutU8(hugeInstances, 0);
  PutArrayPrefix(hugeInstances, 0xFFFFFFFF);
  PutFill(hugeInstances, 200, 0);
  Bytes hugeOutline = Encode(std::vector<RoomRecord>{Room("A", 3)});
  // This turns the count of 3 into 0x10000003, over 268 million points.
  hugeOutline[2 + 1 + 8 + 13 + 4 + 2 + 3] = 0x10;  // high byte of the point array's count
  Bytes longName;
  PutI32(longName, 1);
  PutI32(longName, 2);
  PutI16(longName, -1);  // 65535 bytes of name that are not there
  PutFill(longName, 150, 'n');

  using Add = std::function<void(ChainBuilder&)>;
  // Each count times its record size far exceeds the data; for example, 0x40000000 room sizes of 4
  // bytes would need 4 GiB against the 16 bytes given.
  const std::pair<const char*, Add> cases[] = {
      {"viewpoint count far beyond the data", [](ChainBuilder& b) { b.records('f', 0x7FFFFFFF, Bytes(60)); }},
      {"mesh bytes beyond the body", [](ChainBuilder& b) { b.records('e', 1 << 30, Bytes(10)); }},
      {"picture bytes beyond the body", [](ChainBuilder& b) { b.records('d', 0x7FFFFFFF, Bytes(10)); }},
      {"data before the body", [](ChainBuilder& b) { b.chunk('d', Bytes(10)).dataPos(-3); }},
      {"data at position 0", [](ChainBuilder& b) { b.chunk('d', Bytes(10)).dataPos(0); }},
      {"data past the body", [](ChainBuilder& b) { b.chunk('d', Bytes(10)).dataPos(0x7FFFFFFF); }},
      {"floor plan count far beyond the data", [&](ChainBuilder& b) { b.chunk('g', hugePlan); }},
      {"floor plan of two dimensions", [&](ChainBuilder& b) { b.chunk('g', twoDimensions); }},
      {"floor name longer than the data", [&](ChainBuilder& b) { b.chunk('g', longName); }},
      {"room size count beyond the data", [](ChainBuilder& b) { b.records('h', 0x40000000, Bytes(16)); }},
      {"instance count far beyond the data",
       [&](ChainBuilder& b) { b.records('j', 1, Counts({1})).records('k', 1, hugeInstances); }},
      {"room outline count beyond the data",
       [&](ChainBuilder& b) { b.records('h', 1, Counts({3})).records('i', 1, hugeOutline); }},
      {"override count beyond the data", [](ChainBuilder& b) { b.records('l', 1000000, Bytes(31)); }},
  };
  // A fresh builder for each case: mesh, hostile chunk, mesh.
  for (const auto& [what, add] : cases) {
    ChainBuilder b;
    b.chunk('e', TextXMesh());
    add(b);
    b.chunk('e', TextXMesh());
    ProjectContents p = ReadProjectBody(b.build());
    // One mesh only: the walk stopped at the hostile chunk instead of skipping it and reaching the
    // second mesh.
    EXPECT_EQ(p.Meshes.size(), 1u) << what;
    // No table may keep a record the hostile chunk only partly supplied.
    EXPECT_TRUE(p.CameraPositions.empty() && p.Floors.empty() && p.Rooms.empty() && p.FurnishingGroups.empty())
        << what;
  }
}

TEST(ProjectBody, ABodyCutAnywhereGivesWholeRecordsOrNone) {
  const std::vector<CameraPositionRecord> views = {View(1), View(2)};
  const std::vector<FurnishingGroup> groups = {Group("Stuhl", 2), Group("Tisch", 1)};
  const Bytes body = ChainBuilder()
                         .chunk('e', TextXMesh())
                         .records('f', 2, Encode(views))
                         .chunk('g', FloorData(10))
                         .records('j', 2, Counts({2, 1}))
                         .records('k', 2, Encode(groups))
                         .build();
  // Every prefix length from 0 up to the whole body, so each chunk and record is cut at every
  // byte.
  for (size_t cut = 0; cut <= body.size(); ++cut) {
    ProjectContents p = ReadProjectBody(std::span(body.data(), cut));
    // A table is either absent or complete, never a truncated part.
    EXPECT_TRUE(p.CameraPositions.empty() || p.CameraPositions == views) << cut;
    EXPECT_LE(p.Floors.size(), 1u) << cut;
    if (!p.Floors.empty()) {
      EXPECT_EQ(p.Floors[0].Plan, PlaceableMetafile()) << cut;
    }
    EXPECT_TRUE(p.FurnishingGroups.empty() || p.FurnishingGroups == groups) << cut;
  }
}

// Reading a body costs in proportion to it: pictures and meshes, viewpoints,
// rooms, furnishing and overrides all n times.
TEST(ProjectBody, ReadingGrowsLinearlyWithTheProject) {
  // Builds a body with n of each kind once; calling the returned closure repeats only the reading,
  // not the building.
  const auto prepare = [](size_t n) {
    const auto count = static_cast<int32_t>(n);
    ChainBuilder b;
    for (int32_t i = 1; i <= count; ++i) b.chunk('d', Bitmap2x2()).tag(i).chunk('e', TextXMesh()).tag(i);
    Bytes roomSizes, instances;
    // The comma operator runs both writes on each pass: a room size of 4 and a group size of 2,
    // matching Room(..., 4) and Group(..., 2).
    for (size_t i = 0; i < n; ++i) PutI32(roomSizes, 4), PutI32(instances, 2);
    // All tables hold n records, and the furnishing sizes carry the centred tag, so the 'k' groups
    // are read and counted as well.
    b.records('f', count, Encode(std::vector<CameraPositionRecord>(n, {1, 2, 3, 0.5f, 0, 0, "Blick"})))
        .records('h', count, roomSizes)
        .records('i', count, Encode(std::vector<RoomRecord>(n, Room("Raum", 4))))
        .records('j', count, instances).tag(kFurnishingCentredTag)
        .records('k', count, Encode(std::vector<FurnishingGroup>(n, Group("Stuhl", 2))))
        .records('l', count, Encode(std::vector<MeshOverride>(n, Override(0x123456))));
    // Held by a shared pointer, so copies of the closure share one body instead of copying it.
    auto body = std::make_shared<const Bytes>(b.build());
    return [body, n] {
      const ProjectContents p = ReadProjectBody(*body);
      EXPECT_EQ(p.Meshes.size(), n);
      EXPECT_EQ(p.FurnishingGroups.size(), n);
    };
  };
  // Below some thousands of chunks the body stays in the caches and the
  // smaller size reads unduly fast.
  EXPECT_LT(kvbase::GrowthRatio(4000, prepare), kvbase::kMaxGrowth);
}

}  // namespace
}  // namespace kevor
