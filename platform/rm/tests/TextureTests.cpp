#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/rm/Direct3DRM.h"
#include "platform/rm/Direct3DRMTexture.h"
#include "platform/rm/TextureImage.h"
#include "RmFixtures.h"

using namespace rm;
using namespace rmtest;

namespace {

TEST(BmpDecoding, TwentyFourBitAnyWidthBottomUp) {
  // Width 3 leaves row padding; the first row in the file is the bottom one.
  const auto bytes = Bmp24(3, 2, [](int x, int y) { return uint32_t(y == 0 ? 0xFF0000 : 0x0000FF) + x; });
  TextureImage img;
  ASSERT_TRUE(DecodeBmp(bytes, img));
  ASSERT_EQ(img.width, 3);
  ASSERT_EQ(img.height, 2);
  EXPECT_EQ(img.pixels[0], 0xFFFF0000u);
  EXPECT_EQ(img.pixels[2], 0xFFFF0002u);
  EXPECT_EQ(img.pixels[3], 0xFF0000FFu);
}

TEST(BmpDecoding, EightBitPalettisedAndTopDown) {
  auto bytes = Bmp8(2, 2, {0x00FF00, 0x123456}, {1, 0, 0, 1});
  TextureImage img;
  ASSERT_TRUE(DecodeBmp(bytes, img));
  EXPECT_EQ(img.pixels[0], 0xFF123456u);
  EXPECT_EQ(img.pixels[1], 0xFF00FF00u);
  // The same rows stored top-down (negative height) give the picture flipped.
  const int32_t negative = -2;
  std::memcpy(&bytes[22], &negative, 4);
  ASSERT_TRUE(DecodeBmp(bytes, img));
  EXPECT_EQ(img.pixels[0], 0xFF00FF00u);
}

TEST(BmpDecoding, HostileHeadersFail) {
  const auto good = SolidBmp24(4, 4, 0x808080);
  const auto patched = [&](size_t at, uint32_t value) {
    auto b = good;
    std::memcpy(&b[at], &value, 4);
    return b;
  };
  const std::vector<std::vector<uint8_t>> bad = {
      {},
      std::vector<uint8_t>(good.begin(), good.begin() + 30),  // cut in the header
      std::vector<uint8_t>(good.begin(), good.end() - 1),     // cut in the pixels
      patched(18, 0x7FFFFFFF),                                // absurd width
      patched(22, 0x80000000),                                // height INT_MIN
      patched(10, 0xFFFFFFF0),                                // pixels beyond the end
      patched(30, 1),                                         // run-length compression
      patched(28, 7),                                         // 7 bits per pixel
  };
  for (size_t i = 0; i < bad.size(); ++i) {
    TextureImage img;
    EXPECT_FALSE(DecodeBmp(bad[i], img)) << "case " << i;
  }
}

// Each smaller level: sides halved down to 1, channels averaged apart and
// rounded, an odd side's last row or column left out.
TEST(TextureLevels, HalfSizeAveragesTwoByTwoBlocks) {
  struct Case {
    int32_t width, height;
    std::vector<uint32_t> pixels;
    int32_t halfWidth, halfHeight;
    std::vector<uint32_t> half;
  };
  const Case cases[] = {
      {2, 2, {0xFF000000u, 0xFF000001u, 0xFF000001u, 0xFF000001u}, 1, 1, {0xFF000001u}},  // 3/4 rounds up
      {2, 2, {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}, 1, 1, {0xFFFFFFFFu}},  // no carry across channels
      {2, 2, {0x00FF0000u, 0xFF00FF00u, 0x000000FFu, 0xFFFFFFFFu}, 1, 1, {0x80808080u}},
      {4, 2, {0x10u, 0x20u, 0x30u, 0x50u, 0x10u, 0x20u, 0x30u, 0x50u}, 2, 1, {0x18u, 0x40u}},
      {3, 1, {0x10u, 0x20u, 0x99u}, 1, 1, {0x18u}},
      {1, 3, {0x10u, 0x20u, 0x99u}, 1, 1, {0x18u}},
      {1, 1, {0x12345678u}, 1, 1, {0x12345678u}},
  };
  for (const Case& c : cases) {
    TextureImage image;
    image.width = c.width;
    image.height = c.height;
    image.pixels = c.pixels;
    const TextureImage half = HalfSize(image);
    EXPECT_EQ(half.width, c.halfWidth) << c.width << "x" << c.height;
    EXPECT_EQ(half.height, c.halfHeight) << c.width << "x" << c.height;
    EXPECT_EQ(half.pixels, c.half) << c.width << "x" << c.height;
  }
}

TEST(LoadTexture, NameIsThePathGivenAndLookupToleratesCase) {
  TempDir dir;
  dir.Write("Wood.BMP", SolidBmp24(5, 3, 0x112233));
  std::shared_ptr<Direct3DRM> d3drm;
  Direct3DRMCreate(d3drm);
  std::shared_ptr<Direct3DRMTexture> texture;
  const std::string given = dir.Path().string() + "\\wood.bmp";
  ASSERT_EQ(d3drm->LoadTexture(given, texture), D3DRM_OK);
  EXPECT_EQ(texture->GetName(), given);
  EXPECT_EQ(texture->Width(), 5);  // not a power of two, kept as it is
  EXPECT_EQ(texture->Height(), 3);
  EXPECT_EQ(d3drm->LoadTexture(dir.Path().string() + "/none.bmp", texture), D3DRMERR_FILENOTFOUND);
  dir.Write("broken.bmp", {'B', 'M', 1, 2, 3});
  EXPECT_EQ(d3drm->LoadTexture((dir.Path() / "broken.bmp").string(), texture), D3DRMERR_BADFILE);
}

}  // namespace
