/*
 * Tests picture loading and texture lookup: hand-built BMP and TGA bytes go through
 * LoadTexturePictureBytes into the scene's image list, and LookupImage maps coordinates onto
 * pixels of synthetic gradient images. Bmp and Tga write minimal headers at the standard field
 * offsets, Load returns the stored image or null on refusal, and Rgb reads one pixel. Gradient
 * stores the column in red and the row in green, so At can turn a looked-up colour back into the
 * pixel it came from. The last test loads a BMP from disk through a scene file's IMAGE section.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "raytracer/TexturePicture.h"

namespace kvrender {
namespace {

// Writes v least significant byte first, the order in which BMP header fields are stored.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A BMP with the given rows (bottom row first, already padded).
std::vector<uint8_t> Bmp(int32_t w, int32_t h, int bits, const std::vector<uint8_t>& rows,
                         const std::vector<uint8_t>& palette = {}) {
  // The 54 bytes cover the 14-byte file header and the 40-byte info header.
  std::vector<uint8_t> b(54, 0);
  b[0] = 'B';
  b[1] = 'M';
  // Offset 10 holds where the pixel data starts, past the headers and the palette.
  Put32(b, 10, static_cast<uint32_t>(54 + palette.size()));
  Put32(b, 14, 40);
  Put32(b, 18, static_cast<uint32_t>(w));
  Put32(b, 22, static_cast<uint32_t>(h));
  // Byte 26 is the plane count and byte 28 the bits per pixel; the compression field at 30 is left
  // at 0.
  b[26] = 1;
  b[28] = static_cast<uint8_t>(bits);
  // The colours-used count is the palette size in 4-byte entries.
  Put32(b, 46, static_cast<uint32_t>(palette.size() / 4));
  b.insert(b.end(), palette.begin(), palette.end());
  b.insert(b.end(), rows.begin(), rows.end());
  return b;
}

std::vector<uint8_t> Tga(int w, int h, uint8_t bits, uint8_t descriptor, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> b(18, 0);
  // Image type 2 is uncompressed true colour; only the low bytes of width and height are written,
  // so these images stay under 256 pixels.
  b[2] = 2;
  b[12] = static_cast<uint8_t>(w);
  b[14] = static_cast<uint8_t>(h);
  b[16] = bits;
  // Descriptor value 32 marks a top-left origin; 0 means the rows run bottom up.
  b[17] = descriptor;
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

const TextureImage* Load(RenderScene& s, const std::vector<uint8_t>& bytes, int kind) {
  int32_t index = -1;
  // The image is looked up only when the loader reports 1; index then points into s.images.
  if (LoadTexturePictureBytes(s, bytes, kind, index) != 1) return nullptr;
  return s.images[static_cast<size_t>(index)];
}

std::vector<uint8_t> Rgb(const TextureImage& img, int x, int y) {
  // Pixels are stored as packed RGB rows of three bytes per pixel.
  size_t at = (static_cast<size_t>(y) * img.width + x) * 3;
  return {img.pixels[at], img.pixels[at + 1], img.pixels[at + 2]};
}

TEST(BmpReader, TwentyFourBitRowsArePaddedAndBottomUp) {
  // 3 x 2: rows of 9 data bytes and 3 padding bytes; the first file row is the bottom.
  std::vector<uint8_t> rows = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 10, 11, 12, 13, 14, 15, 16, 17, 18, 0, 0, 0};
  RenderScene s;
  const TextureImage* img = Load(s, Bmp(3, 2, 24, rows), kPictureBmp);
  ASSERT_NE(img, nullptr);
  // File bytes are blue, green, red: the first file row (1,2,3) is the bottom row y = 1, read as
  // red 3, green 2, blue 1.
  EXPECT_EQ(Rgb(*img, 0, 1), (std::vector<uint8_t>{3, 2, 1}));
  EXPECT_EQ(Rgb(*img, 2, 0), (std::vector<uint8_t>{18, 17, 16}));
  // A freshly loaded picture defaults to planar mapping with tiling on.
  EXPECT_EQ(img->mapType, kMapPlanar);
  EXPECT_EQ(img->tile, 1);
}

TEST(BmpReader, PalettedAndSixteenBit) {
  RenderScene s;
  std::vector<uint8_t> palette = {0, 0, 0, 0, 255, 255, 255, 0};
  // The one-bit row byte 0x80 sets only the first pixel, which takes palette entry 1 (white);
  // palette entries are stored as blue, green, red, unused.
  const TextureImage* one = Load(s, Bmp(8, 1, 1, {0x80, 0, 0, 0}, palette), kPictureBmp);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(Rgb(*one, 0, 0), (std::vector<uint8_t>{255, 255, 255}));
  EXPECT_EQ(Rgb(*one, 1, 0), (std::vector<uint8_t>{0, 0, 0}));

  std::vector<uint8_t> pal4(16 * 4, 0);
  pal4[4 * 2 + 2] = 200;  // entry 2 red
  // The high nibble of 0x20 is the first pixel, so it selects entry 2.
  const TextureImage* four = Load(s, Bmp(2, 1, 4, {0x20, 0, 0, 0}, pal4), kPictureBmp);
  ASSERT_NE(four, nullptr);
  EXPECT_EQ(Rgb(*four, 0, 0), (std::vector<uint8_t>{200, 0, 0}));

  const TextureImage* sixteen =
      Load(s, Bmp(4, 1, 16, {0xFF, 0x7F, 0x1F, 0x00, 0xE0, 0x03, 0x00, 0x7C}), kPictureBmp);
  ASSERT_NE(sixteen, nullptr);
  EXPECT_EQ(Rgb(*sixteen, 0, 0), (std::vector<uint8_t>{255, 255, 255}));
  EXPECT_EQ(Rgb(*sixteen, 1, 0), (std::vector<uint8_t>{0, 0, 255}));
  EXPECT_EQ(Rgb(*sixteen, 2, 0), (std::vector<uint8_t>{0, 255, 0}));
  EXPECT_EQ(Rgb(*sixteen, 3, 0), (std::vector<uint8_t>{255, 0, 0}));
}

TEST(BmpReader, RefusedHeaders) {
  RenderScene s;
  std::vector<uint8_t> row = {1, 2, 3, 0};
  auto compressed = Bmp(1, 1, 24, row);
  compressed[30] = 1;
  // A negative height marks a top-down file.
  auto topDown = Bmp(1, -1, 24, row);
  auto odd = Bmp(1, 1, 12, row);
  auto huge = Bmp(100000, 100000, 24, row);  // announces far more than the file holds
  // A 20-byte buffer is too short even for the headers.
  for (const auto& b : {compressed, topDown, odd, huge, std::vector<uint8_t>(20, 0)})
    EXPECT_EQ(Load(s, b, kPictureBmp), nullptr);
  // Refused pictures add nothing to the scene's image list.
  EXPECT_EQ(s.images.size(), 0u);
}

TEST(TgaReader, RowOrderAndDepth) {
  std::vector<uint8_t> data = {1, 2, 3, 4, 5, 6};  // two rows of one pixel, blue green red
  RenderScene s;
  const TextureImage* top = Load(s, Tga(1, 2, 24, 32, data), kPictureTga);
  ASSERT_NE(top, nullptr);
  // With the top-left descriptor, the first stored pixel (1,2,3 as blue, green, red) becomes row
  // 0.
  EXPECT_EQ(Rgb(*top, 0, 0), (std::vector<uint8_t>{3, 2, 1}));
  const TextureImage* bottom = Load(s, Tga(1, 2, 24, 0, data), kPictureTga);
  ASSERT_NE(bottom, nullptr);
  // Bottom-up order puts the second stored pixel on row 0.
  EXPECT_EQ(Rgb(*bottom, 0, 0), (std::vector<uint8_t>{6, 5, 4}));
  // A 32-bit TGA is refused.
  EXPECT_EQ(Load(s, Tga(1, 1, 32, 32, {1, 2, 3, 4}), kPictureTga), nullptr);
  EXPECT_EQ(Load(s, Tga(2, 2, 24, 32, data), kPictureTga), nullptr);  // short file
}

TextureImage Gradient(int w, int h) {
  TextureImage img;
  img.width = w;
  img.height = h;
  img.pixels.resize(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Red holds the column and green the row; blue stays 0.
      img.pixels[(static_cast<size_t>(y) * w + x) * 3] = static_cast<uint8_t>(x);
      img.pixels[(static_cast<size_t>(y) * w + x) * 3 + 1] = static_cast<uint8_t>(y);
    }
  return img;
}

// Column and row of the looked-up pixel.
std::pair<int, int> At(const TextureImage& img, double x, double y, double z = 0) {
  Vector3D c{-9, -9, -9};
  // At returns (-1,-1) whenever LookupImage reports no pixel.
  if (!LookupImage(c, img, x, y, z)) return {-1, -1};
  // Dividing by 0.003921568 turns each channel back into its byte, recovering the column from red
  // and the row from green.
  return {static_cast<int>(std::lround(c.x / 0.003921568)), static_cast<int>(std::lround(c.y / 0.003921568))};
}

TEST(LookupImage, PlanarMapping) {
  TextureImage img = Gradient(100, 100);
  img.tile = 0;
  // Without tiling, both edges x = 0 and x = 1 are refused.
  EXPECT_EQ(At(img, 0, 0.5), std::make_pair(-1, -1));
  EXPECT_EQ(At(img, 1, 0.5), std::make_pair(-1, -1));
  // Rows count down from y = 1: y = 0.75 maps to row (1 - 0.75) * 100 = 25, and x = 0.5 to column
  // 50.
  EXPECT_EQ(At(img, 0.5, 0.75), std::make_pair(50, 25));
  img.tile = 1;
  // With tiling, 1.25 wraps to 0.25.
  EXPECT_EQ(At(img, 1.25, 0.5), At(img, 0.25, 0.5));
  // Texture coordinates as the texture code hands them over.
  EXPECT_EQ(At(img, 0.25 - 50000, 50000 - 0.25).second, 25);
  // Untiled, y = 0.25 gives row 75; the tiled lookup above kept only the fraction 0.75 of 50000 -
  // 0.25, which gave row 25.
  img.tile = 0;
  EXPECT_EQ(At(img, 0.25, 0.25).second, 75);
}

TEST(LookupImage, BilinearBlendWrapsToColumnZero) {
  TextureImage img = Gradient(4, 1);
  img.pixels[0] = 200;  // column 0 red
  img.interpolate = 1;
  img.tile = 1;
  Vector3D c;
  // x = 3.5 / 4 lies midway between column 3 and, wrapped by tiling, column 0; their reds 3 and
  // 200 blend to 101.5.
  ASSERT_TRUE(LookupImage(c, img, 3.5 / 4, 0.5, 0));
  EXPECT_NEAR(c.x, (3 + 200) / 2.0 * 0.003921568, 1e-9);
}

TEST(LookupImage, SphericalAndCylindricalAngles) {
  // Angles run counter-clockwise from +x over [0, 2pi), and the origin yields 0.
  EXPECT_DOUBLE_EQ(AngleAroundZ(1, 0), 0);
  EXPECT_DOUBLE_EQ(AngleAroundZ(0, 1), M_PI / 2);
  EXPECT_DOUBLE_EQ(AngleAroundZ(-1, 0), M_PI);
  EXPECT_DOUBLE_EQ(AngleAroundZ(0, -1), 3 * M_PI / 2);
  EXPECT_EQ(AngleAroundZ(0, 0), 0);
  TextureImage img = Gradient(100, 100);
  img.mapType = kMapCylindrical;
  img.tile = 0;
  // Cylindrical: (0,1) is a quarter turn, column 25 of 100, and height 0.5 gives row 50.
  EXPECT_EQ(At(img, 0, 1, 0.5), std::make_pair(25, 50));
  // Height 1.5 lies outside the untiled image.
  EXPECT_EQ(At(img, 0, 1, 1.5), std::make_pair(-1, -1));
  img.mapType = kMapSpherical;
  // Spherical: (-1,0,0) is half a turn on the equator, which gives pixel (50,50).
  EXPECT_EQ(At(img, -1, 0, 0), std::make_pair(50, 50));
}

TEST(PictureFiles, LoadedFromDiskThroughTheSceneFile) {
  test::TempDir dir;
  // The stored bytes 0,0,255 are blue, green, red, so the pixel should read as pure red.
  std::string path = dir.write("pic.bmp", Bmp(1, 1, 24, {0, 0, 255, 0}));
  RenderScene s;
  // The IMAGE options set cylindrical mapping, no tiling and interpolation on the loaded image, as
  // checked below.
  ASSERT_EQ(test::ReadText(s, "SPHERE: TEXTURE: IMAGE: BMP " + path +
                                  "\nMAPTYPE CYLINDRICAL NOTILE INTERPOLATE :END :END :END\nLIGHT: :END\n"),
            1);
  ASSERT_EQ(s.objects[0]->texture.hasImage, 1);
  const TextureImage* img = s.images[static_cast<size_t>(s.objects[0]->texture.imageIndex)];
  EXPECT_EQ(img->mapType, kMapCylindrical);
  EXPECT_EQ(img->tile, 0);
  EXPECT_EQ(img->interpolate, 1);
  EXPECT_EQ(Rgb(*img, 0, 0), (std::vector<uint8_t>{255, 0, 0}));
}

}  // namespace
}  // namespace kvrender
