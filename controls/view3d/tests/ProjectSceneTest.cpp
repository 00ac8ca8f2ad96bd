// Project files made by the demo builders read into a record and a scene
// without a device: meshes, names, application data, textures, tables,
// overrides, the model box and centring, and the placement of furnishing.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "controls/project/ProjectBody.h"
#include "controls/project/WorldObject.h"
#include "controls/services/Mod_Global.h"
#include "controls/view3d/ProjectScene.h"
#include "platform/fs/Folders.h"
#include "platform/fs/Paths.h"
#include "platform/rm/Direct3DRMFace.h"
#include "platform/rm/Direct3DRMMeshBuilder.h"
#include "platform/rm/Direct3DRMTexture.h"
#include "platform/zlib/ZlibIF.h"
#include "tools/demo_house/DemoContent.h"

namespace kevor {
namespace {

namespace fs = std::filesystem;
using demo::Vec3;
using rm::FAILED;
using rm::SUCCEEDED;

// Each test gets a scoped base folder, a record whose device-less RM object owns one content
// frame, read options aimed at a work folder and one ReadState. Every Read in a test feeds the
// same record and state, so a second read adds to what the first left behind.
class ProjectSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Language 1 gives the English numbered texts checked in UnnamedViewpointsAndRoomsAreNumbered;
    // the app folder is created only after its path is set.
    Mod_Global::LanguageCode = 1;
    Mod_Global::SetAppPath(winfs::ToWindows(base.path() / "app"));
    fs::create_directories(base.path() / "app");
    // The zip control must be installed before any Read, because the project file is inflated
    // through it; TearDown removes it again.
    Mod_Global::SetZipControl(std::make_shared<zlibocx::ZlibIF>());
    rm::Direct3DRMCreate(r.D3DRM);
    r.D3DRM->CreateFrame(nullptr, r.ContentFrame);
    // The work folder is named but not created here. UnreadableFilesGiveTheirErrorCodes relies on
    // it staying absent until a read succeeds.
    options.workFolder = winfs::ToWindows(base.path() / "work");
    // DatabasePath points at a folder that exists only in tests that call WriteDemoCatalogue or
    // write files beneath it.
    r.DatabasePath = winfs::ToWindows(base.path() / "DATABASE");
  }
  // Mod_Global is process-wide, so the zip control and language code set in SetUp are cleared
  // here; later tests start from no zip control and language 0.
  void TearDown() override {
    Mod_Global::SetZipControl(nullptr);
    Mod_Global::LanguageCode = 0;
  }
  std::string WriteProject(const demo::ProjectSpec& spec) { return WriteBody(demo::ProjectBody(spec)); }
  // Files are named from a counter that is incremented before use: the first call writes
  // in/p1.zuv, the next p2.zuv, so no two reads in a test share a file. EXPECT rather than ASSERT
  // lets a failed write still return a path, and the read that follows then reports the failure.
  std::string WriteBody(const demo::Bytes& body) {
    const fs::path file = base.path() / "in" / ("p" + std::to_string(++files) + ".zuv");
    EXPECT_TRUE(demo::WriteCompressed(file, body));
    return winfs::ToWindows(file);
  }
  // Returns 0 on success or one of the project::kErr codes.
  int32_t Read(const std::string& file) { return project::ReadChunks(r, file, options, state); }
  fs::path Work() const { return base.path() / "work"; }
  // If GetBox fails, the zero-initialised box is returned.
  static rm::D3DRMBOX Box(rm::Direct3DRMMeshBuilder& m) {
    rm::D3DRMBOX b{};
    m.GetBox(b);
    return b;
  }
  // Three results are told apart: "-" when the mesh has no face 0, "" when face 0 has no texture,
  // otherwise the texture's name.
  static std::string TextureName(rm::Direct3DRMMeshBuilder& m) {
    std::shared_ptr<rm::Direct3DRMFace> f;
    std::shared_ptr<rm::Direct3DRMTexture> t;
    if (FAILED(m.GetFace(0, f))) return "-";
    f->GetTexture(t);
    return t ? t->GetName() : "";
  }
  static void ExpectVec(const rm::D3DVECTOR& v, Vec3 e) {
    EXPECT_NEAR(v.x, e.x, 1e-3);
    EXPECT_NEAR(v.y, e.y, 1e-3);
    EXPECT_NEAR(v.z, e.z, 1e-3);
  }

  winfs::ScopedUserBase base;
  KEVOR_3DRecord r;
  project::ReadOptions options;
  project::ReadState state;
  int files = 0;
};

// A model spanning x 10..30, y 0..8, z -5..5 with a larger terrain, one
// floor, one room, one viewpoint and one instance.
demo::ProjectSpec SmallModel() {
  demo::ProjectSpec p;
  p.meshes.push_back({demo::BoxX("Wall", {10, 0, -5}, {30, 8, 5})});
  // The mesh named Landscape is the terrain, kept out of the model box, so the measured model is
  // the wall's 20 by 8 by 10.
  p.meshes.push_back({demo::BoxX("Landscape", {-100, -1, -100}, {100, 0, 100})});
  FloorRecord f;
  f.Key1 = 1;
  f.Plan = {1};
  // Six values, minimum corner then maximum corner, matching the wall.
  f.FloorBox = {10, 0, -5, 30, 8, 5};
  f.LevelPoint = {20, 0, 0};
  p.floors.push_back(f);
  RoomRecord room;
  room.Key1 = 1;
  room.Points = {{10, 0, -5}, {30, 0, 5}};
  room.PointCount = 2;
  p.rooms.push_back(room);
  CameraPositionRecord v;
  v.X = 20, v.Y = 16, v.Z = 0;
  p.viewpoints.push_back(v);
  FurnishingGroup g;
  // The instance stands at the wall's centre x 20, so centring moves it to x 0.
  g.Path = "\\OBJECTS\\X.DMO";
  g.InstanceCount = 1;
  g.Instances.resize(1);
  g.Instances[0].Position = {20, 0, 0};
  p.groups.push_back(g);
  return p;
}

TEST_F(ProjectSceneTest, DemoHouseBecomesMeshesPicturesAndTables) {
  demo::ProjectSpec spec = demo::DemoHouse();
  ASSERT_EQ(Read(WriteProject(spec)), 0);

  // The demo house yields six meshes in file order; each mesh's app data is its 1-based position.
  ASSERT_EQ(state.meshes.size(), 6u);
  const char* names[] = {"Boden_EG", "Waende_EG", "Boden_OG", "Waende_OG", "Dach", "Landscape"};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(state.meshes[i].name, names[i]);
    EXPECT_EQ(state.meshes[i].mesh->GetName(), names[i]);
    EXPECT_EQ(state.meshes[i].mesh->GetAppData(), static_cast<int32_t>(i + 1));
  }
  EXPECT_TRUE(TextureName(*state.meshes[0].mesh).ends_with("DMO00001.BMP"));
  EXPECT_TRUE(TextureName(*state.meshes[2].mesh).ends_with("DMO00002.BMP"));
  EXPECT_TRUE(TextureName(*state.meshes[5].mesh).ends_with("RASEN.BMP"));
  EXPECT_EQ(TextureName(*state.meshes[4].mesh), "");
  for (const char* f : {"DMO00001.BMP", "DMO00002.BMP", "DMO00003.BMP", "RASEN.BMP"})
    EXPECT_TRUE(fs::exists(Work() / f)) << f;
  // A successful read leaves no "1.~" file in the working folder.
  EXPECT_FALSE(fs::exists(Work() / "1.~"));

  // The record's tables are indexed from 1, so CameraPositions[2] is the second viewpoint.
  EXPECT_EQ(r.CameraPositionCount, 4);
  EXPECT_EQ(r.CameraPositions[2].Name, "Wohnzimmer");
  EXPECT_EQ(r.FloorCount, 2);
  EXPECT_EQ(r.Floors[2].Name, "Obergeschoss");
  EXPECT_EQ(r.Floors[1].Plan, spec.floors[0].Plan);
  EXPECT_EQ(r.RoomCount, 6);
  EXPECT_EQ(r.Rooms[2].Name, "K\u00fcche");
  EXPECT_EQ(r.FurnishingGroupCount, 4);
  EXPECT_EQ(r.FurnishingGroups[2].InstanceCount, 2);
  EXPECT_EQ(r.MeshOverrideCount, 6);
  EXPECT_EQ(r.MeshOverrides[4].Changed, 1);
  // The override's colour is on the upper walls.
  std::shared_ptr<rm::Direct3DRMFace> face;
  // Override 4 is the fourth mesh, Waende_OG at state index 3; its Changed flag of 1 puts the
  // override colour on the face.
  state.meshes[3].mesh->GetFace(0, face);
  EXPECT_EQ(face->GetColor(), 0xFFF0E8D8u);
  // The demo house does not mark its furnishing as centred, so CentreModel moves the instances
  // with the model.
  EXPECT_FALSE(state.furnishingCentred);
}

TEST_F(ProjectSceneTest, ModelIsMeasuredWithoutTerrainAndCentred) {
  // Runs with and without a landscape; each pass builds a fresh record on the shared RM object and
  // its own ReadState.
  for (int32_t landscape : {0, 1}) {
    KEVOR_3DRecord fresh;
    fresh.D3DRM = r.D3DRM;
    r.D3DRM->CreateFrame(nullptr, fresh.ContentFrame);
    fresh.UseLandscape = landscape;
    project::ReadState st;
    ASSERT_EQ(project::ReadChunks(fresh, WriteProject(SmallModel()), options, st), 0);
    project::CentreModel(fresh, st);

    // The wall spans x 10..30, y 0..8, z -5..5, so the box measures 20 by 8 by 10 and its centre
    // is (20, 4, 0).
    ExpectVec(fresh.ModelBox.min, {0, 0, 0});
    ExpectVec(fresh.ModelBox.max, {20, 8, 10});
    const rm::D3DRMBOX wall = Box(*st.meshes[0].mesh);
    // Subtracting the centre (20, 4, 0): x 10..30 becomes -10..10 and y 0..8 becomes -4..4; z is
    // already centred.
    ExpectVec(wall.min, {-10, -4, -5});
    ExpectVec(wall.max, {10, 4, 5});
    // The terrain moved with the house and is shown only with a landscape.
    ExpectVec(Box(*st.meshes[1].mesh).min, {-120, -5, -100});
    // The terrain's visual is attached to the content frame only when UseLandscape is nonzero.
    EXPECT_EQ(fresh.ContentFrame->Visuals().size(), landscape ? 2u : 1u);

    // Floors, rooms and instances move by the same centre: floor y 0 to -4, level point x 20 to 0,
    // room x 10 to -10, instance (20, 0) to (0, -4).
    EXPECT_FLOAT_EQ(fresh.Floors[1].FloorBox[1], -4);
    EXPECT_FLOAT_EQ(fresh.Floors[1].LevelPoint[0], 0);
    EXPECT_FLOAT_EQ(fresh.Rooms[1].Points[0].X, -10);
    EXPECT_FLOAT_EQ(fresh.FurnishingGroups[1].Instances[0].Position[0], 0);
    EXPECT_FLOAT_EQ(fresh.FurnishingGroups[1].Instances[0].Position[1], -4);
    // Viewpoints: first move only, the second comes with the lists.
    EXPECT_FLOAT_EQ(fresh.CameraPositions[1].X, 10);
    project::CentreViewpoints(fresh);
    EXPECT_FLOAT_EQ(fresh.CameraPositions[1].X, 0);
    EXPECT_FLOAT_EQ(fresh.CameraPositions[1].Y, 12);
  }
}

// With furnishingCentred read from the file, the instances are not shifted: x stays at 20 while
// the wall moves.
TEST_F(ProjectSceneTest, SavedFurnishingStaysWhereItWas) {
  demo::ProjectSpec spec = SmallModel();
  spec.furnishingCentred = true;
  ASSERT_EQ(Read(WriteProject(spec)), 0);
  EXPECT_TRUE(state.furnishingCentred);
  project::CentreModel(r, state);
  EXPECT_FLOAT_EQ(r.FurnishingGroups[1].Instances[0].Position[0], 20);
}

// Counts larger than the stored tables must not drive the shift past them. Only the two stored
// room points and the one stored instance move: x 30 becomes 10 and x 20 becomes 0.
TEST_F(ProjectSceneTest, CountsBeyondTheirTablesMoveOnlyWhatExists) {
  demo::ProjectSpec spec = SmallModel();
  spec.rooms[0].PointCount = 1000000;
  spec.groups[0].InstanceCount = 3;  // one instance stored
  ASSERT_EQ(Read(WriteProject(spec)), 0);
  project::CentreModel(r, state);
  EXPECT_FLOAT_EQ(r.Rooms[1].Points[1].X, 10);
  EXPECT_FLOAT_EQ(r.FurnishingGroups[1].Instances[0].Position[0], 0);
}

// An upper-case LANDSCAPE counts as terrain as well. With no other mesh, the box keeps its start
// value of -2000000 on every axis.
TEST_F(ProjectSceneTest, AllTerrainLeavesTheStartBox) {
  demo::ProjectSpec spec;
  spec.meshes.push_back({demo::BoxX("LANDSCAPE", {0, 0, 0}, {1, 1, 1})});
  ASSERT_EQ(Read(WriteProject(spec)), 0);
  project::CentreModel(r, state);
  ExpectVec(r.ModelBox.max, {-2000000, -2000000, -2000000});
}

TEST_F(ProjectSceneTest, UnreadableFilesGiveTheirErrorCodes) {
  // Missing: the working folder is not touched.
  EXPECT_EQ(Read(winfs::ToWindows(base.path() / "none.zuv")), project::kErrMissing);
  EXPECT_FALSE(fs::exists(Work()));
  const fs::path empty = base.path() / "empty.zuv";
  demo::WriteFile(empty, {});
  EXPECT_EQ(Read(winfs::ToWindows(empty)), project::kErrMissing);
  // Not a zlib stream: nothing inflated.
  const fs::path junk = base.path() / "junk.zuv";
  demo::WriteFile(junk, demo::Bytes(500, 'j'));
  // 500 bytes that are not a zlib stream give kErrShort.
  EXPECT_EQ(Read(winfs::ToWindows(junk)), project::kErrShort);

  // 99 bytes are too short; 100 bytes are walked (and hold no mesh).
  demo::Bytes body = demo::Chain().add(kChunkPicture, 74, demo::Bytes(74, 0)).build(true);
  ASSERT_EQ(body.size(), 99u);
  EXPECT_EQ(Read(WriteBody(body)), project::kErrShort);
  body = demo::Chain().add(kChunkPicture, 75, demo::Bytes(75, 0)).build(true);
  EXPECT_EQ(Read(WriteBody(body)), project::kErrNoMesh);

  // Pictures, floors and the overview mark without meshes: none of it
  // reaches the record, and no failed read touched the working folder.
  demo::ProjectSpec spec = SmallModel();
  spec.meshes.clear();
  spec.pictures.push_back({1, 0, 1, demo::Bitmap(2, 2, [](int, int) { return 0u; })});
  EXPECT_EQ(Read(WriteProject(spec)), project::kErrNoMesh);
  EXPECT_EQ(r.FloorCount, 0);
  EXPECT_FALSE(r.PanoramaProject);
  EXPECT_FALSE(fs::exists(Work()));
}

TEST_F(ProjectSceneTest, PicturesTextureOnlyMeshesBehindThem) {
  const demo::Bytes red = demo::Bitmap(4, 4, [](int, int) { return 0xFF0000u; });
  // Mesh 1 before the picture, mesh 2 after it, mesh 3 with Mode 1; meshes 4
  // and 5 without a tag name the picture in their .x data, before and after it.
  const std::string x = demo::BoxX("Box", {0, 0, 0}, {1, 1, 1}, "DMO00012.BMP");
  const std::string named = demo::BoxX("Named", {0, 0, 0}, {1, 1, 1}, "dmo00012.bmp");
  // The number after the bytes is the mesh's tag, matched against the picture's 12. The fifth
  // argument on the fourth mesh is the Mode 1 named in the comment above.
  const demo::Bytes body = demo::Chain()
                               .add(kChunkMesh, static_cast<int32_t>(x.size()), demo::ToBytes(x), 12)
                               .add(kChunkMesh, static_cast<int32_t>(named.size()), demo::ToBytes(named), 0)
                               .add(kChunkPicture, static_cast<int32_t>(red.size()), red, 12)
                               .add(kChunkMesh, static_cast<int32_t>(x.size()), demo::ToBytes(x), 12)
                               .add(kChunkMesh, static_cast<int32_t>(x.size()), demo::ToBytes(x), 12, 1)
                               .add(kChunkMesh, static_cast<int32_t>(named.size()), demo::ToBytes(named), 0)
                               .build(true);
  ASSERT_EQ(Read(WriteBody(body)), 0);
  EXPECT_EQ(TextureName(*state.meshes[0].mesh), "");  // its picture came later
  EXPECT_EQ(TextureName(*state.meshes[1].mesh), "");
  EXPECT_TRUE(TextureName(*state.meshes[2].mesh).ends_with("DMO00012.BMP"));
  EXPECT_EQ(TextureName(*state.meshes[3].mesh), "");  // RASEN.BMP was never written
  // An untagged mesh behind the picture takes the name its .x data gives, in that name's lower
  // case.
  EXPECT_EQ(TextureName(*state.meshes[4].mesh), "dmo00012.bmp");
  EXPECT_EQ(state.meshes[0].name, "Box");
}

// A second picture of one name replaces the first for the meshes behind it only.
TEST_F(ProjectSceneTest, ALaterPictureOfANameTexturesOnlyTheMeshesBehindIt) {
  const demo::Bytes red = demo::Bitmap(4, 4, [](int, int) { return 0xFF0000u; });
  const demo::Bytes blue = demo::Bitmap(4, 4, [](int, int) { return 0x0000FFu; });
  const std::string x = demo::BoxX("Box", {0, 0, 0}, {1, 1, 1}, "DMO00012.BMP");
  const std::string named = demo::BoxX("Named", {0, 0, 0}, {1, 1, 1}, "dmo00012.bmp");
  auto mesh = [](const std::string& data, int32_t tag) {
    return std::tuple{static_cast<int32_t>(data.size()), demo::ToBytes(data), tag};
  };
  demo::Chain chain;
  // Red is written first and blue later under the same tag 12. Three meshes follow the red picture
  // and two follow the blue.
  chain.add(kChunkPicture, static_cast<int32_t>(red.size()), red, 12);
  for (const auto& [size, bytes, tag] : {mesh(x, 12), mesh(named, 0), mesh(x, 12)}) chain.add(kChunkMesh, size, bytes, tag);
  chain.add(kChunkPicture, static_cast<int32_t>(blue.size()), blue, 12);
  for (const auto& [size, bytes, tag] : {mesh(x, 12), mesh(named, 0)}) chain.add(kChunkMesh, size, bytes, tag);
  ASSERT_EQ(Read(WriteBody(chain.build(true))), 0);
  ASSERT_EQ(state.meshes.size(), 5u);
  auto texture = [&](size_t i) {
    std::shared_ptr<rm::Direct3DRMFace> f;
    std::shared_ptr<rm::Direct3DRMTexture> t;
    if (SUCCEEDED(state.meshes[i].mesh->GetFace(0, f))) f->GetTexture(t);
    return t;
  };
  // Pixels read back with an alpha of 0xFF, so the file's 0xFF0000 is 0xFFFF0000.
  const uint32_t wanted[] = {0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u, 0xFF0000FFu, 0xFF0000FFu};
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const auto t = texture(i);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Image().pixels.at(0), wanted[i]);
  }
  // Meshes behind one picture share a single texture object; the later picture makes a new one.
  EXPECT_EQ(texture(0), texture(2));  // one texture per picture
  EXPECT_NE(texture(0), texture(3));
}

TEST_F(ProjectSceneTest, WinterGroundComesFromTheControlNotTheFile) {
  const demo::Bytes tiny = demo::Bitmap(2, 2, [](int, int) { return 0x00FF00u; });
  // Both passes read into the same record and state, and only UseLandscape changes between them.
  for (int32_t landscape : {1, 2}) {
    r.UseLandscape = landscape;
    demo::ProjectSpec spec = SmallModel();
    spec.pictures.push_back({0, 2, 0, tiny});
    ASSERT_EQ(Read(WriteProject(spec)), 0);
    // With landscape 2, WASSER.BMP is the control's own picture: a 54-byte header plus 128 by 128
    // pixels of 3 bytes, 49206 bytes. With landscape 1 it is the file's 2 by 2 picture: two rows
    // of 6 bytes padded to 8, 70 bytes.
    const auto size = fs::file_size(Work() / "WASSER.BMP");
    if (landscape == 2)
      EXPECT_EQ(size, 54u + 128 * 128 * 3);
    else
      EXPECT_EQ(size, 54u + 8 * 2);
  }
}

TEST_F(ProjectSceneTest, OverrideTexturesAreFoundOnlyBeneathTheCatalogue) {
  ASSERT_TRUE(demo::WriteDemoCatalogue(base.path() / "DATABASE"));
  demo::WriteFile(base.path() / "DATABASE" / "TEXTURES" / "KURZ.BMP", demo::Bytes(100, 1));
  demo::WriteFile(base.path() / "secret.bmp", demo::Bitmap(8, 8, [](int, int) { return 0u; }));
  // Links planted in the catalogue are not read through.
  fs::create_symlink(base.path() / "secret.bmp", base.path() / "DATABASE" / "TEXTURES" / "LINK.BMP");
  fs::create_directory_symlink(base.path(), base.path() / "DATABASE" / "TEXTURES" / "LINKDIR");
  struct Case {
    uint8_t changed;
    std::string path;
    bool textured;
  };
  // Each path is taken from its TEXTURES part onward beneath DatabasePath. Paths without that
  // part, paths climbing out with "..", the 100-byte KURZ.BMP and both links are refused.
  const Case cases[] = {
      {1, "C:\\OLD\\DATABASE\\TEXTURES\\HOLZ\\EICHE.BMP", true},
      {1, "textures\\fliesen\\weiss.bmp", true},
      {0, "C:\\OLD\\DATABASE\\TEXTURES\\HOLZ\\EICHE.BMP", false},  // stored, not applied
      {1, "C:\\OLD\\HOLZ\\EICHE.BMP", false},
      {1, "TEXTURES\\..\\..\\secret.bmp", false},
      {1, "C:\\X\\TEXTURES\\KURZ.BMP", false},  // 100 bytes
      {1, "C:\\X\\TEXTURES\\LINK.BMP", false},
      {1, "C:\\X\\TEXTURES\\LINKDIR\\SECRET.BMP", false},
  };
  demo::ProjectSpec spec;
  for (const Case& c : cases) {
    spec.meshes.push_back({demo::BoxX("M", {0, 0, 0}, {1, 1, 1})});
    MeshOverride o;
    o.Changed = c.changed;
    o.Color = static_cast<int32_t>(0xFF112233u);
    o.TexturePath = c.path;
    spec.overrides.push_back(o);
  }
  ASSERT_EQ(Read(WriteProject(spec)), 0);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const int32_t j = static_cast<int32_t>(i + 1);
    EXPECT_EQ(r.MeshOverrides[j].Changed, c.changed) << i;
    // The stored path is kept when the texture was applied or Changed is not 1; a refused path on
    // an applied override is cleared.
    EXPECT_EQ(r.MeshOverrides[j].TexturePath, c.textured || c.changed != 1 ? c.path : "") << i;
    EXPECT_EQ(TextureName(*state.meshes[i].mesh).empty(), !c.textured) << i;
    std::shared_ptr<rm::Direct3DRMFace> face;
    state.meshes[i].mesh->GetFace(0, face);
    // The colour is applied whenever Changed is 1, even when its texture is refused.
    EXPECT_EQ(face->GetColor() == 0xFF112233u, c.changed == 1) << i;
  }
  // Only the first two cases are textured; the second copy is saved in the work folder as
  // CMT00002.BMP.
  EXPECT_EQ(r.TextureCounter, 2);
  EXPECT_TRUE(fs::exists(Work() / "CMT00002.BMP"));
}

TEST_F(ProjectSceneTest, DeclinedFurnishingLoadsWithoutGroups) {
  int asked = 0;
  // The callback is asked once with the group count, 4 for the demo house; returning false drops
  // the groups.
  options.acceptFurnishing = [&](int32_t count) {
    EXPECT_EQ(count, 4);
    ++asked;
    return false;
  };
  ASSERT_EQ(Read(WriteProject(demo::DemoHouse())), 0);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(r.FurnishingGroupCount, 0);
  // With no groups counted, the table still reports a Size of 1.
  EXPECT_EQ(r.FurnishingGroups.Size(), 1);
}

TEST_F(ProjectSceneTest, FurnishingIsPlacedWithItsFootprint) {
  ASSERT_TRUE(demo::WriteDemoCatalogue(base.path() / "DATABASE"));
  ASSERT_EQ(Read(WriteProject(demo::DemoHouse())), 0);
  project::CentreModel(r, state);
  // For each group, the file is resolved beneath the catalogue, checked as present, loaded into a
  // WorldObject and placed. Object textures are numbered by ObjectTextureCounter, which ends at 5.
  for (int32_t g = 1; g <= r.FurnishingGroupCount; ++g) {
    const std::string file = project::GroupFile(r.DatabasePath, r.FurnishingGroups[g]);
    ASSERT_FALSE(project::CatalogueFileMissing(project::GroupBeneath(r.DatabasePath, r.FurnishingGroups[g]))) << file;
    WorldObject o;
    o.SetWorkFolder(options.workFolder);
    o.Load(file, r.ObjectTextureCounter);
    project::PlaceGroup(r, r.FurnishingGroups[g], file, o);
  }
  ASSERT_EQ(r.PlacedObjectCount, 5);
  EXPECT_EQ(r.ObjectTextureCounter, 5);
  // The second chair: turned by pi, at its centred position, with its size.
  const PlacedObject& chair = r.PlacedObjects[3];
  const FurnishingInstance& inst = r.FurnishingGroups[2].Instances[1];
  EXPECT_EQ(chair.Id, inst.Id);
  EXPECT_EQ(chair.Name, "Stuhl");
  EXPECT_EQ(chair.File, project::GroupFile(r.DatabasePath, r.FurnishingGroups[2]));
  rm::D3DVECTOR at;
  chair.Frame->GetPosition(r.ContentFrame, at);
  ExpectVec(at, {inst.Position[0], inst.Position[1], inst.Position[2]});
  std::shared_ptr<rm::Direct3DRMFrame> parent;
  chair.Frame->GetParent(parent);
  EXPECT_EQ(parent, r.ContentFrame);
  std::shared_ptr<rm::Direct3DRMMeshBuilder> all;
  // The chair's size is measured by adding its frame to a fresh mesh builder and taking that
  // builder's box.
  r.D3DRM->CreateMeshBuilder(all);
  all->AddFrame(chair.Frame);
  const rm::D3DRMBOX b = Box(*all);
  EXPECT_NEAR(b.max.x - b.min.x, 4.5f, 1e-3);
  EXPECT_NEAR(b.max.y - b.min.y, 9, 1e-3);
  // Footprints: the table's outline, the plant's size.
  EXPECT_EQ(r.PlacedObjects[1].LineCount, 4);
  ExpectVec(r.PlacedObjects[1].FootprintBox.Max, {120, 80, 0});
  const PlacedObject& plant = r.PlacedObjects[5];
  EXPECT_EQ(plant.LineCount, 4);
  EXPECT_EQ(plant.Lines[2].X1, 5);
  EXPECT_EQ(plant.Lines[2].Y2, 5);
  ExpectVec(plant.FootprintBox.Max, {5, 5, 0});
}

TEST_F(ProjectSceneTest, FootprintOfASingleLineAndInstancesUpToTheirCount) {
  demo::ObjectSpec spec;
  spec.meshes.push_back(demo::BoxX("B", {0, 0, 0}, {1, 1, 1}));
  // The outline runs from (10, 20) to (30, 5): minimum x 10 and minimum y 5, extent 20 by 15.
  spec.outline = {{10, 20}, {30, 5}};
  const fs::path file = base.path() / "DATABASE" / "OBJECTS" / "L.DMO";
  ASSERT_TRUE(demo::WriteCompressed(file, demo::ObjectBody(spec)));
  WorldObject o;
  int32_t counter = 0;
  o.Load(winfs::ToWindows(file), counter);
  FurnishingGroup g;
  g.InstanceCount = 3;
  g.Instances.resize(5);
  // Five instances are stored but InstanceCount is 3, so only three objects are placed.
  project::PlaceGroup(r, g, winfs::ToWindows(file), o);
  ASSERT_EQ(r.PlacedObjectCount, 3);
  const PlacedObject& p = r.PlacedObjects[1];
  ExpectVec(p.FootprintBox.Max, {20, 15, 0});
  // Each point is shifted by the minimum corner: (10, 20) becomes (0, 15) and (30, 5) becomes (20,
  // 0).
  EXPECT_EQ((std::array{p.Lines[1].X1, p.Lines[1].Y1, p.Lines[1].X2, p.Lines[1].Y2}), (std::array{0, 15, 20, 0}));
  // Instances without an Id got one, kept in the group for saving.
  EXPECT_EQ(g.Instances[0].Id.size(), 24u);
  EXPECT_EQ(r.PlacedObjects[2].Id, g.Instances[1].Id);
  EXPECT_TRUE(g.Instances[3].Id.empty());
}

TEST_F(ProjectSceneTest, UnnamedViewpointsAndRoomsAreNumbered) {
  CameraPositionRecord v;
  RoomRecord room;
  // Language 1 gives English texts and 0 German ones. A blank or empty name falls back to the
  // numbered text, and other names come back trimmed.
  for (int32_t language : {1, 0}) {
    Mod_Global::LanguageCode = language;
    v.Name = "   ";
    room.Name = "";
    EXPECT_EQ(project::ViewpointText(v, 4), language == 1 ? "Location 4" : "Standort 4");
    EXPECT_EQ(project::RoomText(room, 1), language == 1 ? "Room 1" : "Raum 1");
    v.Name = " Eingang ";
    room.Name = " Bad";
    EXPECT_EQ(project::ViewpointText(v, 4), "Eingang");
    EXPECT_EQ(project::RoomText(room, 1), "Bad");
  }
  EXPECT_EQ(v.Name, " Eingang ");  // the record keeps its name
}

// Group files are read beneath the catalogue root; only files under its
// OBJECTS folder, named as object files and within the path limit, are fetched.
TEST_F(ProjectSceneTest, GroupPathsStayBeneathTheCatalogue) {
  struct Case {
    std::string path;
    bool ok, fetchable;
  };
  // 30 folders of 200 characters push the path past 6000 characters. It still resolves beneath the
  // root but is over the fetch limit.
  std::string deep = "\\OBJECTS";
  for (int i = 0; i < 30; ++i) deep += "\\" + std::string(200, 'd');
  // Forward slashes are accepted as separators. "..", a drive letter and an empty path are refused
  // outright. A share, an absolute path, a TEXTURES folder, a non-DMO name and the deep path
  // resolve beneath the root but are not fetchable.
  for (const Case& c : {Case{"\\OBJECTS\\MOEBEL\\TISCH.DMO", true, true}, Case{"OBJECTS/A.dmo", true, true},
                        Case{"\\OBJECTS\\..\\..\\x.dmo", false, false}, Case{"C:\\OBJECTS\\A.DMO", false, false},
                        Case{"\\\\server\\share\\a.dmo", true, false}, Case{"/tmp/x.DMO", true, false},
                        Case{"\\TEXTURES\\A.DMO", true, false}, Case{"\\OBJECTS\\A.BMP", true, false},
                        Case{deep + "\\A.DMO", true, false}, Case{"", false, false}}) {
    FurnishingGroup g;
    g.Path = c.path;
    const std::string file = project::GroupFile("C:\\DB", g);
    EXPECT_EQ(!file.empty(), c.ok) << c.path;
    EXPECT_EQ(project::GroupBeneath("C:\\DB", g).ok(), c.ok) << c.path;
    EXPECT_EQ(project::FetchableGroup(project::GroupBeneath("C:\\DB", g)), c.fetchable) << c.path;
    // Every accepted path is placed under the root, the share and "/tmp" paths included.
    if (c.ok) EXPECT_TRUE(file.starts_with("C:\\DB\\")) << file;
  }
}

}  // namespace
}  // namespace kevor
