/*
 * Tests the pure layout functions without any window, checking the fractional values they return
 * before anything is rounded to pixels. It covers the tile picture fit, the status bar's icon,
 * label and bevel positions, and the panel frame's background, caption, close symbol, separators
 * and content area.
 */
#include <gtest/gtest.h>

#include "controls/widgets/KVStateBarLayout.h"
#include "controls/widgets/PanelFrameLayout.h"
#include "controls/widgets/UserButtonFit.h"

using namespace kevor::widgets;

// A 60 x 60 picture exactly meets the limit and does not stretch. 33 x 21 centres to 19 + 13.5 =
// 32.5 and 2 + 19.5 = 21.5, keeping the half pixels.
TEST(TileFit, EachSideClampedOnItsOwn) {
  struct {
    double w, h;
    TileFit want;
  } cases[] = {
      {40, 30, {29, 17, 40, 30, false}},
      {100, 50, {19, 7, 60, 50, true}},
      {50, 100, {24, 2, 50, 60, true}},
      {200, 200, {19, 2, 60, 60, true}},
      {60, 60, {19, 2, 60, 60, false}},
      {33, 21, {32.5, 21.5, 33, 21, false}},
  };
  for (const auto& c : cases) {
    const TileFit f = FitTilePicture(c.w, c.h);
    EXPECT_DOUBLE_EQ(f.left, c.want.left) << c.w << "x" << c.h;
    EXPECT_DOUBLE_EQ(f.top, c.want.top) << c.w << "x" << c.h;
    EXPECT_DOUBLE_EQ(f.width, c.want.width) << c.w << "x" << c.h;
    EXPECT_DOUBLE_EQ(f.height, c.want.height) << c.w << "x" << c.h;
    EXPECT_EQ(f.stretch, c.want.stretch) << c.w << "x" << c.h;
  }
}

TEST(StateBarLayout, IconLabelAndBevel) {
  const StateBarLayout l = LayoutStateBar(600, 47, 32, 32);
  EXPECT_DOUBLE_EQ(l.imageLeft, 3);
  EXPECT_DOUBLE_EQ(l.imageTop, 7.5);
  EXPECT_DOUBLE_EQ(l.labelLeft, 38);
  EXPECT_DOUBLE_EQ(l.labelWidth, 559);
  // LabelTop returns (height - text) / 2. That is 17 for (47 - 13) / 2, and -3 for (20 - 26) / 2.
  EXPECT_DOUBLE_EQ(LabelTop(47, 13), 17);
  EXPECT_DOUBLE_EQ(LabelTop(20, 26), -3);  // overflows above and below alike
  EXPECT_DOUBLE_EQ(l.bevel[2].y1, 46);
  EXPECT_DOUBLE_EQ(l.bevel[3].x1, 599);
  EXPECT_DOUBLE_EQ(l.bevel[3].y2, 47);
}

// The background is 155 x 400 at its natural size and stretches when either side is larger. Then
// it takes the frame's size for that side and keeps 155 or 400 for the other; for 80 x 200 nothing
// stretches.
TEST(PanelFrameLayout, BackgroundStretchesOnlyBeyondItsNaturalSize) {
  struct {
    double w, h;
    bool stretch;
    double bw, bh;
  } cases[] = {
      {155, 400, false, 155, 400}, {156, 400, true, 156, 400}, {100, 401, true, 155, 401},
      {80, 200, false, 155, 400},  {300, 600, true, 300, 600},
  };
  for (const auto& c : cases) {
    const PanelFrameLayout l = LayoutPanelFrame(c.w, c.h, 14, 26);
    EXPECT_EQ(l.stretchBackground, c.stretch) << c.w << "x" << c.h;
    EXPECT_DOUBLE_EQ(l.background.width, c.bw) << c.w << "x" << c.h;
    EXPECT_DOUBLE_EQ(l.background.height, c.bh) << c.w << "x" << c.h;
  }
}

TEST(PanelFrameLayout, CaptionCloseSeparatorAndContent) {
  const PanelFrameLayout l = LayoutPanelFrame(200, 300, 14, 28);
  // With a 200-wide frame and a 14-pixel close symbol, the symbol starts at 183 and the caption is
  // 177 wide. PanelWidthForCaption adds the same 23 pixels of margin to a 60-pixel caption, giving
  // 83. The content starts below the 28-pixel caption and is 200 - 6 = 194 by 300 - 31 = 269.
  EXPECT_DOUBLE_EQ(l.closeLeft, 183);
  EXPECT_DOUBLE_EQ(l.captionWidth, 177) << "the caption ends 2 pixels before the close symbol";
  EXPECT_DOUBLE_EQ(PanelWidthForCaption(60, 14), 83);
  EXPECT_DOUBLE_EQ(l.separatorGrey.x2, 197);
  EXPECT_DOUBLE_EQ(l.separatorWhite.y1, 21);
  EXPECT_DOUBLE_EQ(l.content.top, 28);
  EXPECT_DOUBLE_EQ(l.content.width, 194);
  EXPECT_DOUBLE_EQ(l.content.height, 269);
}
