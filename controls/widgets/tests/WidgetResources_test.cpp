/*
 * Checks the embedded widget pictures. Each resource must load at its expected type and pixel
 * size. The metal metafile must hold a single stretch record with an 8-bit info header. The colour
 * scale's computed rows must match what its metafile paints. The hand cursor and the hourglass
 * icon must decode to the expected images.
 */
#include <gtest/gtest.h>

#include <set>

#include "controls/widgets/WidgetResources.h"
#include "platform/gdi/Gdi.h"
#include "platform/pictures/IconCodec.h"
#include "platform/pictures/Metafile.h"
#include "platform/pictures/PictureFiles.h"
#include "platform/pictures/tests/Canvas.h"

using namespace kevor::widgets;
using win32::RGB;


TEST(WidgetResources, EveryPictureLoadsAtItsSize) {
  struct {
    const char* name;
    const std::vector<uint8_t>& bytes;
    pictures::PictureType type;
    int w, h;
  } cases[] = {
      {"metal", resources::Metal(), pictures::PICTYPE_METAFILE, 155, 400},
      {"strip", resources::StateBarStrip(), pictures::PICTYPE_METAFILE, 157, 30},
      {"scale", resources::ColorScale(), pictures::PICTYPE_METAFILE, 20, 216},
      {"knob", resources::Knob(), pictures::PICTYPE_BITMAP, 21, 21},
      {"holder", resources::HolderTexture(), pictures::PICTYPE_BITMAP, 59, 142},
      {"hourglass", resources::Hourglass(), pictures::PICTYPE_ICON, 32, 32},
  };
  // ASSERT_TRUE stops at the first resource that fails to load, so later cases go unchecked until
  // it is mended; the status is printed as its numeric value.
  for (const auto& c : cases) {
    pictures::Status status{};
    const auto pic = pictures::LoadPictureFromBytes(c.bytes, &status);
    ASSERT_TRUE(pic) << c.name << " status " << static_cast<int>(status);
    EXPECT_EQ(pic->Type(), c.type) << c.name;
    EXPECT_EQ(pic->PixelWidth(), c.w) << c.name;
    EXPECT_EQ(pic->PixelHeight(), c.h) << c.name;
  }
}

TEST(WidgetResources, MetalIsOneEightBitStretchedBitmap) {
  pictures::Metafile mf;
  ASSERT_EQ(pictures::Metafile::Parse(resources::Metal(), mf), pictures::Status::Ok);
  int stretches = 0;
  // Only records with this function code are counted; the test needs exactly one of them.
  for (const auto& r : mf.records())
    if (r.function == 0x0F43) {
      ++stretches;
      // The size check comes before the indexed read, so a short record fails instead of reading
      // past its parameters.
      ASSERT_GT(r.params.size(), 22u + 16u);
      EXPECT_EQ(r.params[22 + 14], 8);  // bits per pixel in the info header
    }
  EXPECT_EQ(stretches, 1);
}

TEST(WidgetResources, ColourScaleRows) {
  struct {
    int row;
    win32::COLORREF color;
  } cases[] = {
      {0, RGB(255, 255, 255)}, {17, RGB(255, 255, 255)}, {18, RGB(3, 8, 9)},
      {51, RGB(255, 0, 255)},  // 300 degrees: magenta
      {84, RGB(0, 0, 255)},    // 240: blue
      {117, RGB(0, 255, 255)}, // 180: cyan
      {150, RGB(0, 255, 0)},   // 120: green
      {183, RGB(255, 255, 0)}, // 60: yellow
      {216 - 1, RGB(255, 8, 0)},
  };
  for (const auto& c : cases) EXPECT_EQ(resources::ColorScaleRow(c.row), c.color) << c.row;

  // The metafile shows the same rows across its whole width.
  const auto pic = pictures::LoadPictureFromBytes(resources::ColorScale());
  ASSERT_TRUE(pic);
  fixtures::Canvas canvas(20, 216);
  ASSERT_TRUE(pic->Draw(canvas.dc(), 0, 0, 20, 216));
  // Columns 0 and 19 are both edges of the 20-pixel-wide canvas, so each sampled row must be
  // uniform across the width.
  for (int row : {0, 18, 19, 84, 150, 215}) {
    EXPECT_EQ(canvas.at(0, row), resources::ColorScaleRow(row)) << row;
    EXPECT_EQ(canvas.at(19, row), resources::ColorScaleRow(row)) << row;
  }
}

TEST(WidgetResources, HandCursorAndHourglassImages) {
  pictures::IconSet hand;
  ASSERT_EQ(pictures::DecodeIcon(resources::HandCursor(), hand), pictures::Status::Ok);
  ASSERT_TRUE(hand.cursor);
  ASSERT_EQ(hand.images.size(), 1u);
  EXPECT_EQ(hand.images[0].hotSpot, resources::kHandHotSpot);
  EXPECT_EQ(hand.images[0].bitCount, 1);
  EXPECT_EQ(hand.images[0].image.width(), 32);
  // The hot spot lies on the outline of the finger tip; the corner is clear.
  EXPECT_EQ(hand.images[0].image.at(13, 9) >> 24, 0xFFu);
  EXPECT_EQ(hand.images[0].image.at(0, 0) >> 24, 0u);

  pictures::IconSet glass;
  ASSERT_EQ(pictures::DecodeIcon(resources::Hourglass(), glass), pictures::Status::Ok);
  std::set<std::pair<int, int>> sizes;
  for (const auto& i : glass.images) sizes.insert({i.image.width(), i.bitCount});
  // Comparing sets ignores the order of the images; the hourglass must carry 16, 32 and 48 pixel
  // images, each at 4 and 8 bits.
  EXPECT_EQ(sizes, (std::set<std::pair<int, int>>{{16, 4}, {16, 8}, {32, 4}, {32, 8}, {48, 4}, {48, 8}}));
}
