#include <gtest/gtest.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <fstream>
#include <iterator>

#include "platform/rm/Color.h"
#include "platform/rm/Direct3DRMLight.h"
#include "platform/rm/Direct3DRMMaterial.h"
#include "platform/rm/Direct3DRMTexture.h"
#include "platform/rm/FrameDump.h"
#include "RmFixtures.h"

using namespace rm;
using namespace rmtest;

namespace {

struct DumpTo {
  explicit DumpTo(const std::string& path) { FrameDump::SetPathForTests(path); }
  ~DumpTo() { FrameDump::SetPathForTests(""); }
};

std::vector<uint8_t> Bytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A frame with what the record must carry: two lights, a material, a mipmapped
// texture of sides that are no powers of two, a blended face over it and a
// background colour. Replayed from the file, it gives the same pixels.
TEST(FrameDumpTest, ReplayedRecordDrawsTheSamePixels) {
  std::string why;
  auto view = MakeView(96, 72, &why);
  if (!view) GTEST_SKIP() << why;
  TempDir dir;
  const auto file = dir.Path() / "frame.bin";
  EXPECT_EQ(FrameDump::ForView(63, 100), nullptr);  // nothing set: nothing kept
  std::shared_ptr<Direct3DRMLight> ambient, sun;
  view->d3drm->CreateLightRGB(D3DRMLIGHT_AMBIENT, 0.3f, 0.3f, 0.3f, ambient);
  view->d3drm->CreateLightRGB(D3DRMLIGHT_DIRECTIONAL, 0.8f, 0.7f, 0.6f, sun);
  view->scene->AddLight(ambient);
  view->camera->AddLight(sun);
  view->scene->SetSceneBackground(0xFF203040);
  dir.Write("t.bmp", Bmp24(12, 6, [](int x, int y) -> uint32_t { return (x * 37 + y * 91) % 2 ? 0xF0A020 : 0x3060C0; }));
  std::shared_ptr<Direct3DRMTexture> texture;
  ASSERT_EQ(view->d3drm->LoadTexture((dir.Path() / "t.bmp").string(), texture), D3DRM_OK);
  std::shared_ptr<Direct3DRMMaterial> material;
  view->d3drm->CreateMaterial(8, material);
  view->device->SetTextureQuality(D3DRMTEXTURE_MIPLINEAR);
  auto floor = Quad(*view->d3drm, 30, 12, 0xFFFFFFFF);
  floor->SetTexture(texture);
  floor->SetMaterial(material);
  for (uint32_t v = 0; v < floor->GetVertexCount(); ++v) {
    D3DVALUE u, t;
    floor->GetTextureCoordinates(v, u, t);
    floor->SetTextureCoordinates(v, u * 9, t * 5);
  }
  view->scene->AddVisual(floor);
  view->scene->AddVisual(Quad(*view->d3drm, 12, 2, D3DRMCreateColorRGBA(1, 0, 0, 0.5f)));
  std::vector<uint32_t> drawn;
  {
    DumpTo dump(file.string());
    EXPECT_EQ(FrameDump::ForView(63, 100), nullptr);  // too small to be a view's frame
    drawn = view->Frame();
  }
  FrameRecord record;
  ASSERT_TRUE(ReadFrameRecord(file.string(), record, &why)) << why;
  EXPECT_EQ(record.draws.size(), 2u);
  ASSERT_EQ(record.textures.size(), 1u);
  EXPECT_EQ(record.textures[0].size(), 4u);  // 12x6, 6x3, 3x1, 1x1

  FrameReplay replay;
  ASSERT_TRUE(replay.Draw(record));
  std::vector<uint32_t> replayed(drawn.size());
  glReadPixels(0, 0, 96, 72, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, replayed.data());
  size_t differ = 0;
  for (size_t i = 0; i < drawn.size(); ++i) differ += (drawn[i] & 0xFFFFFF) != (replayed[i] & 0xFFFFFF);
  EXPECT_EQ(differ, 0u);
  EXPECT_NE(drawn[36 * 96 + 48] & 0xFFFFFF, 0x203040u);  // the faces are there at all
}

// A damaged or foreign file is refused, never read past its end.
TEST(FrameDumpTest, DamagedRecordsAreRefused) {
  std::string why;
  auto view = MakeView(64, 64, &why);
  if (!view) GTEST_SKIP() << why;
  TempDir dir;
  const auto file = dir.Path() / "frame.bin";
  view->scene->AddVisual(Quad(*view->d3drm, 10, 2, 0xFFFFFFFF));
  {
    DumpTo dump(file.string());
    view->Frame();
  }
  const auto good = Bytes(file);
  ASSERT_GT(good.size(), 100u);
  auto badMagic = good, longer = good, hugeCount = good;
  badMagic[0] = 'X';
  longer.push_back(0);
  // The last field is the draws' count and the draws: a count far past the file.
  const size_t drawsAt = good.size() - sizeof(FrameRecord::Draw) - 4;
  hugeCount[drawsAt + 3] = 0x7F;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"magic only", std::vector<uint8_t>(good.begin(), good.begin() + 8)},
      {"cut in the middle", std::vector<uint8_t>(good.begin(), good.begin() + long(good.size() / 2))},
      {"one byte short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"one byte more", longer},
      {"foreign magic", badMagic},
      {"count past the end", hugeCount},
  };
  for (const auto& c : cases) {
    const auto p = dir.Write("case.bin", c.bytes);
    FrameRecord record;
    EXPECT_FALSE(ReadFrameRecord(p.string(), record, &why)) << c.what;
  }
  FrameRecord record;
  EXPECT_FALSE(ReadFrameRecord((dir.Path() / "missing.bin").string(), record));
  EXPECT_TRUE(ReadFrameRecord(file.string(), record, &why)) << why;
}

}  // namespace
