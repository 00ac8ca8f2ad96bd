#include <gtest/gtest.h>

#include "controls/widgets/KVPicMenueGradient.h"
#include "controls/widgets/KVPicMenueList.h"
#include "platform/base/WinTypes.h"

using namespace kevor::widgets;
using win32::RGB;

namespace {

uint32_t RowColor(const std::vector<GradientRow>& rows, int y) {
  for (const auto& r : rows)
    if (r.y == y) return r.color;
  ADD_FAILURE() << "no row " << y;
  return 0xFFFFFFFF;
}

}  // namespace

// A light blue 27-pixel strip: the float steps decide the half-way rows
// (153.49998 and 217.49998 round down, where exact decimals would not).
TEST(TitleGradient, LightBlueStripRowsAndEdges) {
  const TitleGradient g = ComputeTitleGradient(0x00C08080, 27);
  ASSERT_FALSE(g.upper.empty());
  EXPECT_EQ(g.upper.front().y, 10);
  EXPECT_EQ(g.upper.back().y, 0);
  EXPECT_EQ(g.lower.front().y, 16);
  EXPECT_EQ(g.lower.back().y, 31);
  struct {
    int y;
    uint32_t color;
  } cases[] = {
      {10, RGB(128, 128, 192)}, {0, RGB(153, 153, 217)},  {16, RGB(128, 128, 192)},
      {17, RGB(120, 120, 184)}, {31, RGB(13, 13, 77)},
  };
  for (const auto& c : cases) {
    const auto& rows = c.y <= 10 ? g.upper : g.lower;
    EXPECT_EQ(RowColor(rows, c.y), c.color) << "row " << c.y;
  }
  EXPECT_EQ(g.darkEdge, RGB(13, 13, 77));
  EXPECT_EQ(g.lightEdge, RGB(153, 153, 217));
}

TEST(TitleGradient, SystemColourUsesItsLowBytes) {
  const TitleGradient g = ComputeTitleGradient(0x8000000F, 24);
  EXPECT_EQ(g.lower.front().color, RGB(15, 0, 0));
  EXPECT_EQ(g.upper.front().color, RGB(15, 0, 0));
  // Darkening stops at 0: the last lower rows are black, not wrapped.
  EXPECT_EQ(g.darkEdge, RGB(0, 0, 0));
}

TEST(TitleGradient, FractionsStayWithinZeroAndOne) {
  const TitleGradient g = ComputeTitleGradient(0x00FFFFFF, 60);  // 27 upper rows, all capped at white
  for (const auto& r : g.upper) EXPECT_EQ(r.color, 0x00FFFFFFu);
  EXPECT_EQ(StepFractions({0.01f, 0.5f, 0.02f}, -0.03).r, 0.0f);
}

TEST(TitleGradient, TallStripDrawsNoLowerRowsAndItsDarkEdgeIsBlack) {
  struct {
    double height;
    size_t lowerRows;
  } cases[] = {{56, 1}, {57, 0}, {80, 0}, {16, 21}};
  for (const auto& c : cases) {
    const TitleGradient g = ComputeTitleGradient(0x00C08080, c.height);
    EXPECT_EQ(g.lower.size(), c.lowerRows) << c.height;
    if (c.lowerRows == 0) {
      EXPECT_EQ(g.darkEdge, 0u) << c.height;
    }
  }
}

TEST(TitleGradient, AbsurdHeightsStayBounded) {
  const TitleGradient g = ComputeTitleGradient(0x00C08080, 1e12);
  EXPECT_TRUE(g.lower.empty());
  EXPECT_LE(g.upper.size(), size_t{1} << 15);
  EXPECT_TRUE(ComputeTitleGradient(0x00C08080, -1e12).upper.empty());
}

TEST(CaptionField, RecessedRowsRunTheOtherWay) {
  // 27 high, icon at 4 with 24 wide, surface 381 wide, text 13 high.
  const CaptionField c = ComputeCaptionField(0x00C08080, 27, 381, 4, 24, 13);
  EXPECT_EQ(c.left, 30);
  EXPECT_EQ(c.right, 376);
  EXPECT_EQ(c.top, 5);      // [13.5 - 6.5 - 2]
  EXPECT_EQ(c.bottom, 21);  // [13.5 + 6.5 + 1]
  ASSERT_EQ(c.upper.front().y, 12);  // [11.5]
  EXPECT_EQ(c.upper.back().y, 5);
  EXPECT_EQ(c.lower.front().y, 16);  // [15.5]
  EXPECT_EQ(c.lower.back().y, 21);
  EXPECT_EQ(c.upper.front().color, RGB(128, 128, 192));
  EXPECT_EQ(RowColor(c.upper, 11), RGB(120, 120, 184));  // darker upwards
  EXPECT_EQ(RowColor(c.lower, 17), RGB(131, 131, 195));  // lighter downwards
}

TEST(MenueList, HitTestWithPitchTwenty) {
  struct {
    double y;
    int item;
  } cases[] = {{0, 0},  {1, 0},  {2, 1},  {19, 1},  {19.5, 0}, {20, 0}, {21, 0}, {22, 2},
               {39, 2}, {42, 3}, {59, 3}, {60, 0},  {61, 0},   {500, 0}, {-3, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(HitItem(c.y, 20, 3), c.item) << c.y;
  EXPECT_EQ(HitItem(5, 20, 0), 0);
  EXPECT_EQ(HitItem(5, 0, 3), 0);
}

TEST(MenueList, SizesFromTextMeasures) {
  EXPECT_EQ(ItemPitch(13.5), 20);  // [19.5] to even
  EXPECT_EQ(ItemPitch(14.5), 20);  // [20.5] to even
  EXPECT_EQ(ListHeight(13.5, 3), 58);  // [58.5]: the pitch is not rounded first
  // The widest of the bar's own room and the items; a failed measure adds nothing.
  EXPECT_EQ(ListWidth(381, 4, 24, {40.0, std::nullopt, 12.0}), 346);
  EXPECT_EQ(ListWidth(100, 4, 24, {40.0, std::nullopt, 112.4}), 122);
  EXPECT_DOUBLE_EQ(ListLeft(4, 24), 30);
  EXPECT_DOUBLE_EQ(ListTop(27, 13), 24);
}
