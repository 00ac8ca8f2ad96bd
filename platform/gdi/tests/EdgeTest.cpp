/*
 * Checks DrawEdge against the four classic shades for each edge kind, soft variant, single border
 * and single side, and checks the classic system colour table. Each case paints a fresh canvas of
 * kPaper, a colour equal to none of the shades, so that untouched pixels can be told apart.
 */
#include <gtest/gtest.h>

#include "platform/gdi/tests/Canvas.h"

namespace gdi {
namespace {

using testing::Canvas;

constexpr COLORREF kPaper = RGB(1, 2, 3);
constexpr COLORREF kDark = RGB(0, 0, 0), kShadow = RGB(128, 128, 128), kLight = RGB(192, 192, 192),
                   kHilight = RGB(255, 255, 255);

// A two-layer edge puts its outer colours on the outermost ring and its inner colours on the next
// one. The bottom-left corner takes the bottom-right colour, as the top-right does, so the top and
// left lines stop short of those corners.
TEST(DrawEdge, EachEdgeKindUsesTheClassicShadesPerLayerAndCorner) {
  struct Case {
    UINT edge, flags;
    // outer top-left, outer top-right corner, outer bottom-right, inner top-left, inner bottom-right
    COLORREF outerTL, topRight, outerBR, innerTL, innerBR;
  };
  // Compared with the plain rows, BF_SOFT swaps only the top-left shade of each layer: raised goes
  // from light over hilight to hilight over light.
  const Case cases[] = {
      {EDGE_RAISED, BF_RECT, kLight, kDark, kDark, kHilight, kShadow},
      {EDGE_SUNKEN, BF_RECT, kShadow, kHilight, kHilight, kDark, kLight},
      {EDGE_ETCHED, BF_RECT, kShadow, kHilight, kHilight, kHilight, kShadow},
      {EDGE_BUMP, BF_RECT, kLight, kDark, kDark, kDark, kLight},
      {EDGE_RAISED, BF_RECT | BF_SOFT, kHilight, kDark, kDark, kLight, kShadow},
      {EDGE_SUNKEN, BF_RECT | BF_SOFT, kDark, kHilight, kHilight, kShadow, kLight},
      // A single inner border lies on the outermost ring.
      {BDR_RAISEDINNER, BF_RECT, kHilight, kShadow, kShadow, kPaper, kPaper},
      {BDR_SUNKENINNER, BF_RECT, kDark, kLight, kLight, kPaper, kPaper},
      {BDR_RAISEDINNER, BF_RECT | BF_SOFT, kLight, kShadow, kShadow, kPaper, kPaper},
      {BDR_SUNKENINNER, BF_RECT | BF_SOFT, kShadow, kLight, kLight, kPaper, kPaper},
      {BDR_RAISEDOUTER, BF_RECT, kLight, kDark, kDark, kPaper, kPaper},
      {BDR_SUNKENOUTER, BF_RECT, kShadow, kHilight, kHilight, kPaper, kPaper},
  };
  for (const auto& k : cases) {
    Canvas c(6, 5, kPaper);
    RECT r{0, 0, 6, 5};
    EXPECT_TRUE(DrawEdge(c.dc(), &r, k.edge, k.flags));
    const std::string what = "edge " + std::to_string(k.edge) + " flags " + std::to_string(k.flags);
    EXPECT_EQ(c.At(0, 0), k.outerTL) << what;
    EXPECT_EQ(c.At(0, 3), k.outerTL) << what;
    EXPECT_EQ(c.At(5, 0), k.topRight) << what;
    EXPECT_EQ(c.At(0, 4), k.topRight) << what << " (bottom-left corner)";
    EXPECT_EQ(c.At(5, 4), k.outerBR) << what;
    EXPECT_EQ(c.At(1, 1), k.innerTL) << what;
    EXPECT_EQ(c.At(4, 3), k.innerBR) << what;
    EXPECT_EQ(c.At(2, 2), kPaper) << what << " (middle untouched)";
  }
}

// A two-layer edge with BF_ADJUST shrinks the 6 x 6 rectangle by two on each side, to {2, 2, 4,
// 4}. A single top border covers x 0 to 4 and moves only the top, by one.
TEST(DrawEdge, MiddleAdjustAndSingleSides) {
  Canvas c(6, 6, kPaper);
  RECT r{0, 0, 6, 6};
  DrawEdge(c.dc(), &r, EDGE_SUNKEN, BF_RECT | BF_MIDDLE | BF_ADJUST);
  EXPECT_EQ(c.At(3, 3), kLight);  // the face colour
  EXPECT_EQ(r, (RECT{2, 2, 4, 4}));

  c.Fill(kPaper);
  RECT top{0, 0, 6, 6};
  DrawEdge(c.dc(), &top, BDR_RAISEDINNER, BF_TOP | BF_ADJUST);
  EXPECT_EQ(c.At(0, 0), kHilight);
  EXPECT_EQ(c.At(4, 0), kHilight);
  EXPECT_EQ(c.At(5, 0), kPaper) << "the top line stops short of the right column";
  EXPECT_EQ(c.At(0, 1), kPaper);
  EXPECT_EQ(top, (RECT{0, 1, 6, 6}));

  c.Fill(kPaper);
  RECT right{0, 0, 6, 6};
  DrawEdge(c.dc(), &right, BDR_RAISEDINNER, BF_RIGHT);
  EXPECT_EQ(c.At(5, 0), kShadow);
  EXPECT_EQ(c.At(5, 5), kShadow);
  EXPECT_EQ(c.At(4, 5), kPaper);
}

// Indices outside the table, such as 25 or -1, give 0, and an unknown brush index gives no handle.
TEST(SystemColours, ClassicTableAndBrushes) {
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
  EXPECT_EQ(GetSysColor(COLOR_BTNTEXT), RGB(0, 0, 0));
  EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), RGB(0, 0, 128));
  EXPECT_EQ(GetSysColor(25), 0u);
  EXPECT_EQ(GetSysColor(-1), 0u);
  EXPECT_EQ(GetSysColorBrush(99), 0u);
  HBRUSH face = GetSysColorBrush(COLOR_3DFACE);
  LOGBRUSH lb;
  ASSERT_NE(GetObject(face, &lb), 0);
  EXPECT_EQ(lb.lbColor, RGB(192, 192, 192));
  EXPECT_TRUE(DeleteObject(face));
  EXPECT_NE(GetObject(face, &lb), 0) << "system brushes outlive DeleteObject";
}

}  // namespace
}  // namespace gdi
