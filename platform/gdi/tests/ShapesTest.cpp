/*
 * Checks lines, polygons, rectangles, ellipses, ROP2 codes, brush fills and single pixels, mostly
 * by comparing Canvas::Picture rows, where '#' is black, '.' is paper and '?' is anything else.
 * Several tests draw under R2_NOT, where a pixel painted twice turns white again, to show that
 * each pixel is painted once.
 */
#include <gtest/gtest.h>

#include "platform/gdi/tests/Canvas.h"

namespace gdi {
namespace {

using testing::Canvas;
using testing::kBlack;
using testing::kWhite;
using testing::Use;
using Picture = std::vector<std::string>;

// Row 1 gets x 1 to 4, the Include line x 1 to 5, the leftward line x 6 down to 4, and the
// diagonal (0, 0), (1, 1), (2, 2). The current position ends on the last end point, which stays
// unpainted.
TEST(Lines, LineToLeavesOutItsEndPointAndTheInclusiveVariantDrawsIt) {
  Canvas c(7, 4);
  MoveToEx(c.dc(), 1, 1, nullptr);
  LineTo(c.dc(), 5, 1);
  MoveToEx(c.dc(), 1, 2, nullptr);
  DrawLineTo(c.dc(), 5, 2, EndPoint::Include);
  MoveToEx(c.dc(), 6, 3, nullptr);
  LineTo(c.dc(), 3, 3);  // leftwards, stops before (3, 3)
  MoveToEx(c.dc(), 0, 0, nullptr);
  LineTo(c.dc(), 3, 3);  // diagonal, stops before (3, 3)
  EXPECT_EQ(c.Picture(), (Picture{
                             "#......",
                             ".####..",
                             ".#####.",
                             "....###",
                         }));
  POINT p;
  GetCurrentPositionEx(c.dc(), &p);
  EXPECT_EQ(p, (POINT{3, 3}));
}

TEST(Lines, LevelLinesEitherWayPaintEachPixelOnceWithinTheClip) {
  // Under R2_NOT a pixel painted twice would turn white again; the clip
  // leaves out column 6.
  struct Case {
    int from, to;
    EndPoint end;
    const char* row;
  };
  // From 1 to 8 the line paints x 1 to 7, and from 8 to 1 it paints x 8 down to 2, each without
  // column 6. A zero-length line paints its point only when the end point is included, and -5 to
  // 20 is cut to the canvas.
  const Case cases[] = {
      {1, 8, EndPoint::Exclude, ".#####.#."}, {8, 1, EndPoint::Exclude, "..####.##"},
      {8, 1, EndPoint::Include, ".#####.##"}, {4, 4, EndPoint::Include, "....#...."},
      {4, 4, EndPoint::Exclude, "........."}, {-5, 20, EndPoint::Exclude, "######.##"},
  };
  for (const Case& k : cases) {
    Canvas c(9, 1);
    SetROP2(c.dc(), R2_NOT);
    ExcludeClipRect(c.dc(), 6, 0, 7, 1);
    MoveToEx(c.dc(), k.from, 0, nullptr);
    DrawLineTo(c.dc(), k.to, 0, k.end);
    EXPECT_EQ(c.Picture()[0], k.row) << k.from << " to " << k.to;
  }
}

// The dot pattern here is three pixels on and three off; with OPAQUE the off pixels take the red
// background, shown as '?'.
TEST(Lines, DottedPenLeavesGapsThatAnOpaqueBackgroundFills) {
  Canvas c(12, 2);
  Use pen(c.dc(), CreatePen(PS_DOT, 1, kBlack));
  SetBkMode(c.dc(), TRANSPARENT);
  MoveToEx(c.dc(), 0, 0, nullptr);
  LineTo(c.dc(), 12, 0);
  SetBkMode(c.dc(), OPAQUE);
  SetBkColor(c.dc(), RGB(255, 0, 0));
  MoveToEx(c.dc(), 0, 1, nullptr);
  LineTo(c.dc(), 12, 1);
  EXPECT_EQ(c.Picture(), (Picture{"###...###...", "###???###???"}));
  EXPECT_EQ(c.At(3, 1), RGB(255, 0, 0));
}

// The joint at (6, 7) and the start at (2, 2) are each three pixels wide; a pixel painted twice
// there would read '.' instead of '#'.
TEST(Lines, WidePenCoversEachPixelOnceAlongAJoinedPath) {
  // Under R2_NOT a pixel painted twice would turn white again.
  Canvas c(14, 10);
  Use pen(c.dc(), CreatePen(PS_SOLID, 3, kBlack));
  SetROP2(c.dc(), R2_NOT);
  const POINT v[] = {{2, 2}, {6, 7}, {11, 2}};
  Polyline(c.dc(), v, 3);
  const Picture pic = c.Picture();
  // Both legs are three pixels thick and the joint is solid.
  EXPECT_EQ(pic[7].substr(5, 3), "###");
  EXPECT_EQ(pic[2].substr(1, 3), "###");
  EXPECT_EQ(pic[6].substr(5, 3), "###");
  for (const auto& row : pic) EXPECT_EQ(row.find('?'), std::string::npos);
}

// Differences between these coordinates reach 4e9, which does not fit in 32 bits; the horizontal
// line still fills all four pixels of row 1.
TEST(Lines, HugeCoordinatesAreClippedWithoutWalkingThem) {
  Canvas c(4, 4);
  MoveToEx(c.dc(), -1000000000, 1, nullptr);
  LineTo(c.dc(), 1000000000, 1);
  EXPECT_EQ(c.Picture()[1], "####");
  const POINT far[] = {{-2000000000, -2000000000}, {2000000000, 0}, {0, 2000000000}};
  EXPECT_TRUE(Polygon(c.dc(), far, 3));
}

// A line from x 0 to 1 paints only x 0, so x 1 keeps D. The ~ forms set the top byte, hence the
// 24-bit mask. For R2_XORPEN, red F0^FF, green CC^0F and blue AA^55 give RGB(0x0F, 0xC3, 0xFF).
TEST(Rop2, EveryCodeCombinesPenAndDestinationBitwise) {
  const COLORREF P = RGB(0xF0, 0xCC, 0xAA), D = RGB(0xFF, 0x0F, 0x55);
  struct Case {
    int rop;
    COLORREF expected;
  };
  const Case cases[] = {
      {R2_BLACK, 0},       {R2_NOTMERGEPEN, ~(P | D)}, {R2_MASKNOTPEN, ~P & D}, {R2_NOTCOPYPEN, ~P},
      {R2_MASKPENNOT, P & ~D}, {R2_NOT, ~D},           {R2_XORPEN, P ^ D},      {R2_NOTMASKPEN, ~(P & D)},
      {R2_MASKPEN, P & D}, {R2_NOTXORPEN, ~(P ^ D)},   {R2_NOP, D},             {R2_MERGENOTPEN, ~P | D},
      {R2_COPYPEN, P},     {R2_MERGEPENNOT, P | ~D},   {R2_MERGEPEN, P | D},    {R2_WHITE, 0xFFFFFF},
  };
  for (const auto& k : cases) {
    Canvas c(2, 1, D);
    Use pen(c.dc(), CreatePen(PS_SOLID, 1, P));
    EXPECT_EQ(SetROP2(c.dc(), k.rop), R2_COPYPEN);
    MoveToEx(c.dc(), 0, 0, nullptr);
    LineTo(c.dc(), 1, 0);
    EXPECT_EQ(c.At(0, 0), k.expected & 0xFFFFFF) << "ROP2 " << k.rop;
    EXPECT_EQ(c.At(1, 0), D) << "ROP2 " << k.rop;
  }
  Canvas c(1, 1);
  EXPECT_EQ(SetROP2(c.dc(), 0), 0);
  EXPECT_EQ(SetROP2(c.dc(), 17), 0);
}

// The outline spans x 1 to 4 and y 1 to 3, leaving the right and bottom coordinates out; the null
// brush keeps the blue inside.
TEST(Shapes, RectangleWithNullBrushDrawsOnlyItsOutline) {
  Canvas c(7, 5, RGB(0, 0, 255));
  SelectObject(c.dc(), GetStockObject(NULL_BRUSH));
  Rectangle(c.dc(), 1, 1, 5, 4);
  EXPECT_EQ(c.Picture(kBlack, RGB(0, 0, 255)), (Picture{
                                                  ".......",
                                                  ".####..",
                                                  ".#..#..",
                                                  ".####..",
                                                  ".......",
                                              }));
}

// With a pen, the 0..5 by 0..4 box gets an outline at x 0 and 4 and a red inside. With NULL_PEN,
// the fill alone covers x 6 to 9 and y 0 to 2.
TEST(Shapes, RectangleFillsInsideThePenAndOneLessWithoutAPen) {
  Canvas c(12, 5);
  Use brush(c.dc(), CreateSolidBrush(RGB(255, 0, 0)));
  Rectangle(c.dc(), 0, 0, 5, 4);
  SelectObject(c.dc(), GetStockObject(NULL_PEN));
  Rectangle(c.dc(), 6, 0, 11, 4);
  EXPECT_EQ(c.Picture(), (Picture{
                             "#####.????..",
                             "#???#.????..",
                             "#???#.????..",
                             "#####.......",
                             "............",
                         }));
  SelectObject(c.dc(), GetStockObject(BLACK_PEN));
}

// Both squares run clockwise, so the winding count inside the inner one is 2. That count is even,
// hence a hole, under ALTERNATE, and non-zero, hence filled, under WINDING.
TEST(Shapes, PolygonFillRulesDifferOnNestedOutlines) {
  // Two squares running the same way: the inner one is a hole only under ALTERNATE.
  const POINT pts[] = {{0, 0}, {8, 0}, {8, 8}, {0, 8}, {2, 2}, {6, 2}, {6, 6}, {2, 6}};
  const int counts[] = {4, 4};
  for (int mode : {ALTERNATE, WINDING}) {
    Canvas c(9, 9);
    SelectObject(c.dc(), GetStockObject(NULL_PEN));
    SelectObject(c.dc(), GetStockObject(BLACK_BRUSH));
    SetPolyFillMode(c.dc(), mode);
    PolyPolygon(c.dc(), pts, counts, 2);
    EXPECT_EQ(c.At(1, 1), kBlack);
    EXPECT_EQ(c.At(7, 7), kBlack);
    EXPECT_EQ(c.At(8, 4), kWhite) << "right edge excluded";
    EXPECT_EQ(c.At(4, 4), mode == ALTERNATE ? kWhite : kBlack);
  }
}

// Pixel (3, 2), whose centre (3.5, 2.5) lies exactly on the long edge x + y = 6, stays white. Only
// (2, 2) has its centre strictly inside and off the outline.
TEST(Shapes, PolygonFillsPixelCentresInsideAndTheOutlineClosesTheShape) {
  Canvas c(7, 6);
  Use brush(c.dc(), CreateSolidBrush(RGB(255, 0, 0)));
  const POINT tri[] = {{1, 1}, {5, 1}, {1, 5}};
  Polygon(c.dc(), tri, 3);
  EXPECT_EQ(c.Picture(), (Picture{
                             ".......",
                             ".#####.",
                             ".#?.#..",
                             ".#.#...",
                             ".##....",
                             ".#.....",
                         }));
}

// The 1..10 by 1..8 box leaves row 8 and columns 0 and 10 blank, and each row mirrors around
// column 5.
TEST(Shapes, EllipseStaysInItsBoxAndIsSymmetric) {
  Canvas c(11, 9);
  Use brush(c.dc(), CreateSolidBrush(RGB(255, 0, 0)));
  Ellipse(c.dc(), 1, 1, 10, 8);
  const Picture pic = c.Picture();
  EXPECT_EQ(pic[0], "...........");
  EXPECT_EQ(pic[8], "...........");
  for (const auto& row : pic) {
    EXPECT_EQ(row.front(), '.');
    EXPECT_EQ(row.back(), '.');
    EXPECT_EQ(row, std::string(row.rbegin(), row.rend()));
  }
  EXPECT_EQ(c.At(1, 1), kWhite) << "corner";
  EXPECT_EQ(c.At(5, 4), RGB(255, 0, 0)) << "centre";
  EXPECT_EQ(c.At(1, 4), kBlack) << "left outline";
  EXPECT_EQ(c.At(5, 1), kBlack) << "top outline";
}

// FillRect and FrameRect paint despite R2_NOP, and FillRect returns 1. InvertRect flips every bit,
// turning RGB(10, 20, 30) into RGB(245, 235, 225).
TEST(Shapes, BrushFillsIgnoreTheRop2AndInvertRectInverts) {
  Canvas c(6, 4, RGB(10, 20, 30));
  SetROP2(c.dc(), R2_NOP);
  RECT r{0, 0, 3, 2};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  EXPECT_EQ(FillRect(c.dc(), &r, red), 1);
  EXPECT_EQ(c.At(2, 1), RGB(255, 0, 0));
  EXPECT_EQ(c.At(3, 1), RGB(10, 20, 30));
  RECT f{0, 0, 6, 4};
  FrameRect(c.dc(), &f, red);
  EXPECT_EQ(c.At(5, 3), RGB(255, 0, 0));
  EXPECT_EQ(c.At(4, 2), RGB(10, 20, 30));
  RECT i{3, 2, 5, 3};
  InvertRect(c.dc(), &i);
  EXPECT_EQ(c.At(4, 2), RGB(245, 235, 225));
  // A system colour index + 1 stands for its brush.
  FillRect(c.dc(), &i, static_cast<HBRUSH>(COLOR_BTNFACE + 1));
  EXPECT_EQ(c.At(4, 2), RGB(192, 192, 192));
  DeleteObject(red);
}

// OPAQUE fills the gaps between hatch lines with the white background colour, while TRANSPARENT
// leaves the green underneath.
TEST(Shapes, HatchBrushPaintsLinesAndHonoursTransparentBackground) {
  Canvas c(8, 8, RGB(0, 255, 0));
  HBRUSH hatch = CreateHatchBrush(HS_CROSS, kBlack);
  RECT r{0, 0, 8, 8};
  SetBkColor(c.dc(), kWhite);
  FillRect(c.dc(), &r, hatch);
  EXPECT_EQ(c.At(7, 0), kBlack);
  EXPECT_EQ(c.At(0, 7), kBlack);
  EXPECT_EQ(c.At(0, 0), kWhite);
  c.Fill(RGB(0, 255, 0));
  SetBkMode(c.dc(), TRANSPARENT);
  FillRect(c.dc(), &r, hatch);
  EXPECT_EQ(c.At(0, 0), RGB(0, 255, 0));
  EXPECT_EQ(c.At(7, 3), kBlack);
  DeleteObject(hatch);
}

// SetPixel returns the colour it set, or CLR_INVALID outside the bitmap or the clip, in which case
// it writes nothing.
TEST(Pixels, SetPixelAndGetPixelRespectTheClip) {
  Canvas c(4, 4);
  EXPECT_EQ(SetPixel(c.dc(), 1, 2, RGB(1, 2, 3)), RGB(1, 2, 3));
  EXPECT_EQ(GetPixel(c.dc(), 1, 2), RGB(1, 2, 3));
  EXPECT_EQ(SetPixel(c.dc(), 4, 0, kBlack), CLR_INVALID);
  EXPECT_EQ(GetPixel(c.dc(), -1, 0), CLR_INVALID);
  IntersectClipRect(c.dc(), 0, 0, 2, 2);
  EXPECT_EQ(SetPixel(c.dc(), 3, 3, kBlack), CLR_INVALID);
  EXPECT_EQ(c.At(3, 3), kWhite);
}

}  // namespace
}  // namespace gdi
