#include <gtest/gtest.h>

#include "controls/panels/ListPanelPalettes.h"
#include "controls/panels/PanelAssets.h"
#include "platform/pictures/PictureFiles.h"

using namespace kevor::ListPanelPalettes;

TEST(ListPanelPalettes, RowCountsAndFirstAndLastColours) {
  struct {
    int index;
    size_t rows;
    uint32_t first, last;
  } cases[] = {
      {kGreys, 18, 0xFFFFFF, 0x000000},
      {kBasic, 16, 0xFFFFFF, 0x000000},
      {kRal, 101, 0xC0F4FF, 0xF8F4F8},
      {kNeon, 78, OleRGB(0, 5, 250), OleRGB(128, 0, 0)},
      {kPastel, 39, OleRGB(255, 255, 160), OleRGB(248, 160, 160)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(kNames[c.index]);
    auto p = ColourPalette(c.index);
    ASSERT_EQ(p.size(), c.rows);
    EXPECT_EQ(p.front().colour, c.first);
    EXPECT_EQ(p.back().colour, c.last);
  }
  EXPECT_TRUE(ColourPalette(kTransparency).empty());
  EXPECT_TRUE(ColourPalette(6).empty());
}

TEST(ListPanelPalettes, RampsAndTables) {
  auto greys = ColourPalette(kGreys);
  EXPECT_EQ(greys[1].colour, 0xF0F0F0u);
  EXPECT_EQ(greys[16].colour, 0x0F0F0Fu);

  auto basic = ColourPalette(kBasic);
  EXPECT_EQ(basic[15 - 9].colour, 0xFF0000u);  // number 9 is blue in the high byte
  EXPECT_EQ(basic[15 - 4].colour, 0x000080u);

  // Neon's third ramp: red 255 - i / 2 rounded half to even.
  auto neon = ColourPalette(kNeon);
  const uint32_t reds[] = {252, 248, 242, 238};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(neon[52 + k].colour & 0xFF, reds[k]) << k;
  EXPECT_EQ(neon[26].colour, OleRGB(5, 255, 0));

  auto pastel = ColourPalette(kPastel);
  EXPECT_EQ(pastel[13].colour, OleRGB(128, 255, 160));
  EXPECT_EQ(pastel[26].colour, OleRGB(128, 160, 160));

  auto ral = ColourPalette(kRal);
  EXPECT_EQ(ral.front().label, "RAL 1000");
  EXPECT_EQ(ral[53].label, "RAL 5011");
  EXPECT_EQ(ral[53].colour, 0x680000u);
  EXPECT_EQ(ral.back().label, "RAL 9018");
  EXPECT_EQ(ral[6].colour, ral[23].colour);  // shared colours stay rows of their own
  for (int p : {kGreys, kBasic, kNeon, kPastel}) EXPECT_TRUE(ColourPalette(p)[0].label.empty());

  EXPECT_EQ(OleRGB(300, 0, 0), 255u);
  EXPECT_EQ(TransparencyResource(1), "TL01");
  EXPECT_EQ(TransparencyResource(10), "TL10");
}

TEST(ListPanelPalettes, CarriedPicturesDecodeAtTheirSizes) {
  std::vector<std::string> names = {"FOLDER", "FOLDERBACK"};
  for (int n = 1; n <= kTransparencySteps; ++n) names.push_back(TransparencyResource(n));
  for (const auto& name : names) {
    auto bytes = kevor::PanelAssets::Find(name);
    ASSERT_FALSE(bytes.empty()) << name;
    auto pic = pictures::LoadPictureFromBytes(bytes);
    ASSERT_TRUE(pic) << name;
    EXPECT_EQ(pic->PixelWidth(), 60) << name;
    EXPECT_EQ(pic->PixelHeight(), 60) << name;
  }
  EXPECT_TRUE(kevor::PanelAssets::Find("TL11").empty());
  EXPECT_TRUE(kevor::PanelAssets::Find("").empty());
}
