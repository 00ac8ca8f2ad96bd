// Drive-letter paths through the program's path mapping, and retained-mode
// objects carried in automation values.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/fs/Folders.h"
#include "platform/fs/Paths.h"
#include "platform/rm/Direct3DRM.h"
#include "platform/rm/Direct3DRMFace.h"
#include "platform/rm/Direct3DRMFrame.h"
#include "platform/rm/Direct3DRMMaterial.h"
#include "platform/rm/Direct3DRMMeshBuilder.h"
#include "platform/rm/Direct3DRMTexture.h"
#include "platform/rm/RmDispatch.h"
#include "RmFixtures.h"
#include "XWriter.h"

using namespace rm;
using namespace rmtest;

namespace {

// Creates any missing parent folders first, since the drive-letter folder does not exist yet under
// the scoped user base; binary mode keeps BMP and .x bytes exact.
void WriteFile(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

TEST(DrivePaths, TexturesMeshesAndSearchFoldersResolveDriveLetters) {
  // Lives for the whole test, so every drive-letter path below, written or loaded, is resolved
  // while it is in scope.
  winfs::ScopedUserBase base;
  const auto folder = winfs::ToLinux("C:\\Kevor\\KV3DTMP");
  // The file is written as "Wood.bmp" but later asked for as "WOOD.BMP" and "wood.bmp", so these
  // lookups must ignore case.
  WriteFile(folder / "Wood.bmp", SolidBmp24(4, 2, 0x336699));
  // Four vertices as x, y, z triples make one quad face with corners 0 to 3; the texture
  // coordinates below give each vertex a u, v pair.
  XNode mesh = Mesh("Wall", {0, 0, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0}, {{0, 1, 2, 3}});
  mesh.items.push_back(TextureCoords({0, 1, 0, 0, 1, 0, 1, 1}));
  // Face 0 gets material 0, whose texture is named only by a bare upper-case file name that the
  // loader has to find itself.
  mesh.items.push_back(MaterialList(1, {0}, {Material("Wood", 1, 1, 1, 1, "WOOD.BMP")}));
  // The .x file is named "2.~", so loading it below cannot rely on a .x extension.
  WriteFile(folder / "2.~", WriteX({mesh}, XEncoding::Text));

  std::shared_ptr<Direct3DRM> d3drm;
  ASSERT_EQ(Direct3DRMCreate(d3drm), D3DRM_OK);
  std::shared_ptr<Direct3DRMTexture> texture;
  // Every folder name differs in case from the one written, so each path component must match
  // regardless of case.
  ASSERT_EQ(d3drm->LoadTexture("C:\\KEVOR\\kv3dtmp\\WOOD.BMP", texture), D3DRM_OK);
  EXPECT_EQ(texture->Width(), 4);
  // A missing file inside an existing folder reports D3DRMERR_FILENOTFOUND.
  EXPECT_EQ(d3drm->LoadTexture("C:\\KEVOR\\KV3DTMP\\none.bmp", texture), D3DRMERR_FILENOTFOUND);

  // A plain name through a drive-letter search folder, for textures and for .x files.
  ASSERT_EQ(d3drm->SetSearchPath("D:\\elsewhere;C:\\KEVOR\\KV3DTMP"), D3DRM_OK);
  // "D:\elsewhere" is searched first and holds no such file, so the lookup must go on to the next
  // folder rather than stop.
  ASSERT_EQ(d3drm->LoadTexture("wood.bmp", texture), D3DRM_OK);
  std::shared_ptr<Direct3DRMMeshBuilder> mb;
  d3drm->CreateMeshBuilder(mb);
  ASSERT_EQ(mb->Load("c:\\kevor\\KV3DTMP\\2.~"), D3DRM_OK);
  std::shared_ptr<Direct3DRMFace> face;
  ASSERT_EQ(mb->GetFace(0, face), D3DRM_OK);
  std::shared_ptr<Direct3DRMTexture> faceTexture;
  face->GetTexture(faceTexture);
  ASSERT_TRUE(faceTexture);
  // A width of 4 shows that the material's texture name resolved to the same bitmap.
  EXPECT_EQ(faceTexture->Width(), 4);
}

TEST(RmDispatch, ObjectsTravelThroughVariantsWithTheirIdentity) {
  std::shared_ptr<Direct3DRM> d3drm;
  Direct3DRMCreate(d3drm);
  std::shared_ptr<Direct3DRMFrame> frame;
  d3drm->CreateFrame(nullptr, frame);
  std::shared_ptr<Direct3DRMMeshBuilder> mb;
  d3drm->CreateMeshBuilder(mb);
  mb->SetName("Chair");
  mb->SetAppData(-2);

  const automation::Variant vf = ToVariant(frame);
  const automation::Variant vm = ToVariant(mb);
  EXPECT_TRUE(vf.isObject());
  EXPECT_EQ(FromVariant<Direct3DRMFrame>(vf), frame);
  EXPECT_EQ(FromVariant<Direct3DRMMeshBuilder>(vm), mb);
  // FromVariant checks the wrapped type: a frame asked for as a mesh builder gives null.
  EXPECT_EQ(FromVariant<Direct3DRMMeshBuilder>(vf), nullptr);  // a frame is no mesh builder
  // Wrapping the same live object twice gives equal variants.
  EXPECT_TRUE(ToVariant(mb) == vm);                             // one face per object while it lives

  // A host may look at name and data by member name.
  auto face = vm.toObject();
  // Members are looked up by name string on the wrapper object.
  EXPECT_EQ(face->get("Name").toString(), "Chair");
  EXPECT_EQ(face->get("AppData").toI4(), -2);

  // Nothing, empty, missing and other objects carry no retained-mode object.
  EXPECT_TRUE(ToVariant(nullptr).isObject());
  // A null object pointer still makes an object variant, yet ObjectOf finds no retained-mode
  // object in it, nor in any of the variants that follow.
  EXPECT_EQ(ObjectOf(automation::Variant::nothing()), nullptr);
  EXPECT_EQ(ObjectOf(automation::Variant()), nullptr);
  EXPECT_EQ(ObjectOf(automation::Variant::missing()), nullptr);
  EXPECT_EQ(ObjectOf(automation::Variant(int32_t(5))), nullptr);
}

}  // namespace
