// Catalogue objects read from ".DMO" files made by the demo builders: meshes,
// textures, box, size and outline, hostile picture names, and the clones
// the scene takes.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "common/records/RecordWriter.h"
#include "controls/project/WorldObject.h"
#include "controls/services/Mod_Global.h"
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

// SetUp points the app path into a scoped temporary base and installs a zlib control, which Load
// needs to unpack the compressed files. TearDown removes the control and restores language code 0.
class WorldObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Mod_Global::LanguageCode = 1;
    Mod_Global::SetAppPath(winfs::ToWindows(base.path() / "app"));
    fs::create_directories(base.path() / "app");
    Mod_Global::SetZipControl(std::make_shared<zlibocx::ZlibIF>());
  }
  void TearDown() override {
    Mod_Global::SetZipControl(nullptr);
    Mod_Global::LanguageCode = 0;
  }
  // The object file written compressed; its Windows-style name.
  std::string Write(const demo::ObjectSpec& spec, const std::string& name = "obj.dmo") {
    // Files go under base/cat, apart from the app folder whose contents are checked.
    const fs::path file = base.path() / "cat" / name;
    EXPECT_TRUE(demo::WriteCompressed(file, demo::ObjectBody(spec)));
    return winfs::ToWindows(file);
  }
  // Texture copies land in this working folder below the app path.
  fs::path Work() const { return base.path() / "app" / "KV3DTMP"; }
  // Keeps only the visuals that answer as mesh builders.
  static std::vector<std::shared_ptr<rm::Direct3DRMMeshBuilder>> Meshes(const rm::Direct3DRMFrame& f) {
    std::vector<std::shared_ptr<rm::Direct3DRMMeshBuilder>> out;
    for (const auto& v : f.Visuals()) {
      std::shared_ptr<rm::Direct3DRMMeshBuilder> mb;
      if (SUCCEEDED(v->QueryMeshBuilder(mb))) out.push_back(mb);
    }
    return out;
  }
  // A fresh mesh builder with the frame added gives one box around all of the frame's meshes.
  static rm::D3DRMBOX BoxOf(const std::shared_ptr<rm::Direct3DRMFrame>& f) {
    std::shared_ptr<rm::Direct3DRM> d3d;
    rm::Direct3DRMCreate(d3d);
    std::shared_ptr<rm::Direct3DRMMeshBuilder> all;
    d3d->CreateMeshBuilder(all);
    all->AddFrame(f);
    rm::D3DRMBOX b{};
    EXPECT_TRUE(SUCCEEDED(all->GetBox(b)));
    return b;
  }
  static void ExpectBox(const rm::D3DRMBOX& b, Vec3 min, Vec3 max) {
    EXPECT_NEAR(b.min.x, min.x, 1e-4);
    EXPECT_NEAR(b.min.y, min.y, 1e-4);
    EXPECT_NEAR(b.min.z, min.z, 1e-4);
    EXPECT_NEAR(b.max.x, max.x, 1e-4);
    EXPECT_NEAR(b.max.y, max.y, 1e-4);
    EXPECT_NEAR(b.max.z, max.z, 1e-4);
  }

  winfs::ScopedUserBase base;
};

TEST_F(WorldObjectTest, LoadsMeshesTexturesSizeAndOutline) {
  const std::string file = Write(demo::TableObject());
  WorldObject o;
  int32_t counter = 0;
  o.Load(file, counter);

  // The copy names below carry this number as -00001.
  EXPECT_EQ(counter, 1);
  EXPECT_EQ(o.File(), file);
  const auto meshes = Meshes(*o.GetObject());
  ASSERT_EQ(meshes.size(), 2u);
  for (const auto& m : meshes) {
    // With language code 1 the mesh name is "3D-Object"; with 0 it is "3D-Objekt".
    EXPECT_EQ(m->GetName(), "3D-Object");
    EXPECT_EQ(m->GetAppData(), -2);
    // The face-0 rule put the texture copy on the whole mesh.
    std::shared_ptr<rm::Direct3DRMFace> face;
    std::shared_ptr<rm::Direct3DRMTexture> tex;
    ASSERT_TRUE(SUCCEEDED(m->GetFace(m->GetFaceCount() - 1, face)));
    face->GetTexture(tex);
    ASSERT_TRUE(tex);
    EXPECT_TRUE(tex->GetName().ends_with("-00001.BMP")) << tex->GetName();
  }
  ExpectBox(o.GetBox(), {0, 0, 0}, {12, 7.5f, 8});
  EXPECT_FLOAT_EQ(o.OriginalSizeX(), 12);
  EXPECT_FLOAT_EQ(o.OriginalSizeY(), 7.5f);
  EXPECT_FLOAT_EQ(o.OriginalSizeZ(), 8);
  EXPECT_TRUE(o.OriginalSizeUsable());

  ASSERT_EQ(o.MLinieCount(), 4);
  // 7 tells apart values that GetMLinie wrote from ones it left alone.
  int32_t x1 = 7, y1 = 7, x2 = 7, y2 = 7;
  o.GetMLinie(2, x1, y1, x2, y2);
  EXPECT_EQ((std::array{x1, y1, x2, y2}), (std::array{120, 0, 120, 80}));
  // Outline indexes run 1..4 here; 0 and 5 fall outside and leave the outputs untouched.
  for (int32_t bad : {0, 5}) {
    int32_t a = -1, b = -1, c = -1, d = -1;
    o.GetMLinie(bad, a, b, c, d);
    EXPECT_EQ((std::array{a, b, c, d}), (std::array{-1, -1, -1, -1}));
  }
  // The unpack folder is gone; the texture copy stays in the working folder.
  EXPECT_FALSE(fs::exists(Work() / "DMOTMP"));
  int copies = 0;
  // Counts directory entries whose names end in -00001.BMP.
  for (const auto& e : fs::directory_iterator(Work())) copies += e.path().string().ends_with("-00001.BMP");
  EXPECT_EQ(copies, 1);
}

TEST_F(WorldObjectTest, CounterRunsOnAcrossObjectsAndGermanNames) {
  Mod_Global::LanguageCode = 0;
  WorldObject a, b;
  int32_t counter = 0;
  a.Load(Write(demo::TableObject(), "a.dmo"), counter);
  b.Load(Write(demo::BedObject(), "b.dmo"), counter);
  // The counter is not reset between loads; it runs on from a's pictures through b's.
  EXPECT_EQ(counter, 3);
  EXPECT_EQ(Meshes(*b.GetObject())[0]->GetName(), "3D-Objekt");
}

TEST_F(WorldObjectTest, MissingFileOrNoZipGivesAnObjectWithoutMeshes) {
  // First a file that does not exist with zip support, then an existing file without a zip
  // control.
  for (bool zip : {true, false}) {
    if (!zip) Mod_Global::SetZipControl(nullptr);
    const std::string file = zip ? winfs::ToWindows(base.path() / "none.dmo") : Write(demo::TableObject());
    WorldObject o;
    int32_t counter = 0;
    o.Load(file, counter);
    EXPECT_TRUE(Meshes(*o.GetObject()).empty());
    EXPECT_EQ(o.MLinieCount(), 0);
    // The empty box is inverted, min 100000 and max -100000.
    EXPECT_EQ(o.GetBox().min.x, 100000);
    EXPECT_EQ(o.GetBox().max.x, -100000);
    EXPECT_EQ(o.File(), file);
    EXPECT_TRUE(o.GetClone({{0, 0, 0}, {1, 1, 1}}, 0)->Visuals().empty());
  }
}

TEST_F(WorldObjectTest, HostilePictureNamesWriteNothingOutsideTheUnpackFolder) {
  demo::ObjectSpec spec;
  const demo::Bytes bmp = demo::Bitmap(2, 2, [](int, int) { return 0xFF0000u; });
  // Each name tries to escape the unpack folder, or is not a plain file name.
  for (const char* name : {"..\\evil.bmp", "../evil.bmp", "C:evil.bmp", "1.~", "2.~", "sub\\evil.bmp", ".."})
    spec.pictures.push_back({name, bmp});
  spec.meshes.push_back(demo::BoxX("Box", {0, 0, 0}, {1, 1, 1}, "evil.bmp"));
  const std::string file = Write(spec);
  WorldObject o;
  int32_t counter = 0;
  o.Load(file, counter);
  // Refused pictures still take a number.
  EXPECT_EQ(counter, 7);  // every picture uses up its number
  EXPECT_FALSE(fs::exists(Work() / "evil.bmp"));
  EXPECT_FALSE(fs::exists(base.path() / "app" / "evil.bmp"));
  // The whole base tree is searched, not just the two folders above.
  for (const auto& e : fs::recursive_directory_iterator(base.path()))
    EXPECT_NE(e.path().filename(), "evil.bmp") << e.path();
  // The mesh is read all the same, without the refused texture.
  ASSERT_EQ(Meshes(*o.GetObject()).size(), 1u);
}

// A name in a mesh is the latest picture of that name (without regard to
// case) before the mesh; an unpack folder an earlier run left behind goes.
TEST_F(WorldObjectTest, MeshesTakeTheLatestPictureOfTheirNameBeforeThem) {
  // A leftover unpack folder must be removed by the load.
  fs::create_directories(Work() / "DMOTMP");
  std::ofstream(Work() / "DMOTMP" / "old.bmp") << "x";
  auto name = [](const std::string& n) {
    records::RecordWriter w;
    // Texture names are stored as fixed-width strings of kObjectTextureNameSize bytes.
    w.fixedString(n, kObjectTextureNameSize);
    return w.take();
  };
  const demo::Bytes red = demo::Bitmap(2, 2, [](int, int) { return 0xFF0000u; });
  const demo::Bytes blue = demo::Bitmap(2, 2, [](int, int) { return 0x0000FFu; });
  const demo::Bytes x = demo::ToBytes(demo::BoxX("Box", {0, 0, 0}, {1, 1, 1}, "WOOD.BMP"));
  // Both meshes name "WOOD.BMP". The first must match the red "wood.bmp" before it, the second the
  // later blue "Wood.bmp", despite the different case.
  const demo::Bytes body = demo::Chain()
                               .add(kObjectTextureName, 0, name("wood.bmp"))
                               .add(kObjectTexture, static_cast<int32_t>(red.size()), red)
                               .add(kObjectMesh, static_cast<int32_t>(x.size()), x)
                               .add(kObjectTextureName, 0, name("Wood.bmp"))
                               .add(kObjectTexture, static_cast<int32_t>(blue.size()), blue)
                               .add(kObjectMesh, static_cast<int32_t>(x.size()), x)
                               .build(false);
  const fs::path file = base.path() / "cat" / "two.dmo";
  ASSERT_TRUE(demo::WriteCompressed(file, body));
  WorldObject o;
  int32_t counter = 0;
  o.Load(winfs::ToWindows(file), counter);
  const auto meshes = Meshes(*o.GetObject());
  ASSERT_EQ(meshes.size(), 2u);
  uint32_t pixels[2] = {};
  for (size_t m = 0; m < 2; ++m) {
    std::shared_ptr<rm::Direct3DRMFace> face;
    std::shared_ptr<rm::Direct3DRMTexture> tex;
    ASSERT_TRUE(SUCCEEDED(meshes[m]->GetFace(0, face)));
    face->GetTexture(tex);
    ASSERT_TRUE(tex);
    EXPECT_TRUE(tex->GetName().ends_with(m == 0 ? "-00001.BMP" : "-00002.BMP")) << tex->GetName();
    pixels[m] = tex->Image().pixels.at(0);
  }
  // The texture image holds the colour with an opaque alpha byte added.
  EXPECT_EQ(pixels[0], 0xFFFF0000u);
  EXPECT_EQ(pixels[1], 0xFF0000FFu);
  EXPECT_FALSE(fs::exists(Work() / "DMOTMP"));
}

TEST_F(WorldObjectTest, ClonesAreScaledTurnedCentredAndStandOnTheirBase) {
  WorldObject o;
  int32_t counter = 0;
  o.Load(Write(demo::TableObject()), counter);
  struct Case {
    rm::D3DRMBOX box;
    float angle;
    Vec3 min, max;
  };
  // The 12 x 7.5 x 8 object is scaled to the target box, centred on x and z and set on y = 0. A 24
  // x 15 x 4 target scales by 2, 2 and 0.5. A quarter turn swaps the x and z extents.
  const Case cases[] = {
      {{{0, 0, 0}, {12, 7.5f, 8}}, 0, {-6, 0, -4}, {6, 7.5f, 4}},
      {{{0, 0, 0}, {24, 15, 4}}, 0, {-12, 0, -2}, {12, 15, 4 - 2}},
      {{{0, 0, 0}, {12, 7.5f, 8}}, 1.5707964f, {-4, 0, -6}, {4, 7.5f, 6}},
  };
  for (const Case& c : cases) {
    auto clone = o.GetClone(c.box, c.angle);
    // A clone stands alone, without a parent frame.
    EXPECT_FALSE(clone->Parent());
    EXPECT_EQ(Meshes(*clone).size(), 2u);
    ExpectBox(BoxOf(clone), c.min, c.max);
  }
  // The object itself is left as it was.
  ExpectBox(o.GetBox(), {0, 0, 0}, {12, 7.5f, 8});
}

TEST_F(WorldObjectTest, FlatObjectKeepsItsFlatAxisUnscaled) {
  demo::ObjectSpec spec;
  // Every vertex has y = 0, so the mesh has no height to scale.
  spec.meshes.push_back(
      "xof 0302txt 0064\nMesh Flat {\n 4;\n 0;0;0;,\n 0;0;2;,\n 4;0;2;,\n 4;0;0;;\n 2;\n 3;0,1,2;,\n 3;0,2,3;;\n}\n");
  WorldObject o;
  int32_t counter = 0;
  o.Load(Write(spec), counter);
  EXPECT_FALSE(o.OriginalSizeUsable());  // no size chunk
  // The target's height 3 would need a division by a zero height. The flat axis stays 0 and
  // finite, while x scales 4 to 8 and z 2 to 4.
  auto clone = o.GetClone({{0, 0, 0}, {8, 3, 4}}, 0);
  const rm::D3DRMBOX b = BoxOf(clone);
  for (float v : {b.min.x, b.min.y, b.min.z, b.max.x, b.max.y, b.max.z}) EXPECT_TRUE(std::isfinite(v));
  ExpectBox(b, {-4, 0, -2}, {4, 0, 2});
}

TEST_F(WorldObjectTest, CloneExKeepsTheMeshesOfOneObjectTogether) {
  WorldObject o;
  int32_t counter = 0;
  o.Load(Write(demo::TableObject()), counter);
  std::shared_ptr<rm::Direct3DRMFrame> into;
  // Both meshes move by one offset and keep their places relative to each other; the box spans 24
  // in x and 8 in z.
  o.GetCloneEx(into, {{0, 0, 0}, {24, 7.5f, 8}}, 100, 0, 50, 0);
  ASSERT_TRUE(into);
  ASSERT_EQ(Meshes(*into).size(), 2u);
  // Scaled by 2 in x: one target position for both meshes.
  ExpectBox(BoxOf(into), {94, 0, 46}, {118, 7.5f, 54});
}

}  // namespace
}  // namespace kevor
