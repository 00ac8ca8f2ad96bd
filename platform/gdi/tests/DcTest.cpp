/*
 * Checks the DC and handle layer of gdi: failure values on unknown or deleted handles, lifetimes
 * of selected objects and bitmaps, size limits on creation, the SaveDC stack, clipping and
 * window-to-viewport mapping. Each test builds a Canvas or bare memory DCs, makes the public calls
 * and checks return values or pixels read back.
 */
#include <gtest/gtest.h>

#include "platform/gdi/tests/Canvas.h"

namespace gdi {
namespace {

using testing::Canvas;
using testing::kBlack;
using testing::kWhite;
using testing::Use;

// Each call given a deleted, zero or unknown handle must return its failure value, and the last
// check shows that none of them painted the canvas.
TEST(Handles, UnknownAndDeletedHandlesFailSoftly) {
  Canvas c(2, 2);
  HPEN pen = CreatePen(PS_SOLID, 1, kBlack);
  ASSERT_TRUE(DeleteObject(pen));
  // No DC in this test has this value.
  const HDC bad = 0xDEAD;
  RECT r{0, 0, 1, 1};
  BITMAP bm;
  LOGPEN lp;
  EXPECT_EQ(SelectObject(c.dc(), pen), 0u);
  EXPECT_FALSE(DeleteObject(pen));
  EXPECT_EQ(GetObject(pen, &lp), 0);
  EXPECT_EQ(GetObject(0u, &bm), 0);
  EXPECT_EQ(SelectObject(bad, GetStockObject(BLACK_PEN)), 0u);
  EXPECT_FALSE(DeleteDC(bad));
  EXPECT_EQ(GetPixel(bad, 0, 0), CLR_INVALID);
  EXPECT_EQ(SetPixel(bad, 0, 0, 0), CLR_INVALID);
  EXPECT_FALSE(BitBlt(c.dc(), 0, 0, 1, 1, bad, 0, 0, SRCCOPY));
  EXPECT_FALSE(BitBlt(bad, 0, 0, 1, 1, c.dc(), 0, 0, SRCCOPY));
  EXPECT_EQ(DrawText(bad, "x", &r, 0), 0);
  EXPECT_FALSE(TextOut(bad, 0, 0, "x"));
  EXPECT_FALSE(Rectangle(bad, 0, 0, 1, 1));
  EXPECT_FALSE(DrawEdge(bad, &r, EDGE_RAISED, BF_RECT));
  EXPECT_EQ(FillRect(c.dc(), &r, 0xBEEF), 0);
  EXPECT_EQ(SetBkMode(bad, OPAQUE), 0);
  EXPECT_EQ(SaveDC(bad), 0);
  EXPECT_EQ(CreateCompatibleDC(bad), 0u);
  EXPECT_EQ(GetObjectType(bad), 0u);
  EXPECT_FALSE(DeleteObject(c.dc())) << "a DC is not an object";
  EXPECT_EQ(GetObjectType(c.dc()), OBJ_MEMDC);
  EXPECT_EQ(c.At(0, 0), kWhite);
}

// The DC keeps using a deleted pen: the line from x 0 to 2 paints x 1 red. The handle dies only
// once selecting the old pen hands it back.
TEST(Handles, DeletingASelectedObjectIsHarmless) {
  Canvas c(3, 1);
  HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HGDIOBJ old = SelectObject(c.dc(), red);
  EXPECT_TRUE(DeleteObject(red));
  MoveToEx(c.dc(), 0, 0, nullptr);
  LineTo(c.dc(), 2, 0);
  EXPECT_EQ(c.At(1, 0), RGB(255, 0, 0)) << "the DC keeps drawing with it";
  EXPECT_EQ(SelectObject(c.dc(), old), red);
  EXPECT_EQ(SelectObject(c.dc(), red), 0u) << "but the handle is gone";
  // Stock objects survive DeleteObject.
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN)));
  EXPECT_EQ(GetObjectType(GetStockObject(BLACK_PEN)), OBJ_PEN);
}

// While a holds the bitmap, b cannot select it. Deleting a, without selecting its old bitmap back
// first, frees the bitmap for b.
TEST(Handles, ABitmapLivesInOneMemoryDcAtATime) {
  HDC a = CreateCompatibleDC(0), b = CreateCompatibleDC(0);
  HBITMAP bmp = CreateCompatibleBitmap(a, 2, 2);
  HGDIOBJ oldA = SelectObject(a, bmp);
  EXPECT_NE(oldA, 0u);
  EXPECT_EQ(SelectObject(b, bmp), 0u);
  EXPECT_EQ(GetCurrentObject(a, OBJ_BITMAP), bmp);
  DeleteDC(a);
  EXPECT_NE(SelectObject(b, bmp), 0u) << "free again once its DC is gone";
  DeleteDC(b);
  DeleteObject(bmp);
}

// 40000 x 10 is only about 1.6 MB at 32 bits, so that refusal rests on the width alone. A zero
// size is not refused but yields a one-pixel 32-bit bitmap.
TEST(Handles, HugeAndNegativeSizesAreRefused) {
  HDC dc = CreateCompatibleDC(0);
  EXPECT_EQ(CreateCompatibleBitmap(dc, 40000, 10), 0u);
  EXPECT_EQ(CreateCompatibleBitmap(dc, 20000, 20000), 0u);  // over the memory cap
  EXPECT_EQ(CreateCompatibleBitmap(dc, -5, 5), 0u);
  HBITMAP empty = CreateCompatibleBitmap(dc, 0, 0);
  BITMAP bm;
  ASSERT_NE(GetObject(empty, &bm), 0);
  EXPECT_EQ(bm.bmWidth, 1);
  EXPECT_EQ(bm.bmBitsPixel, 32);
  EXPECT_EQ(Surface::Create(0, 5), nullptr);
  EXPECT_EQ(Surface::Create(5, -1), nullptr);
  EXPECT_EQ(CreateDCForSurface(nullptr, 0, 0, RECT{}), 0u);
  DeleteObject(empty);
  DeleteDC(dc);
}

// SaveDC returns the new depth, 1 then 2. RestoreDC with -2 at depth 2 empties the stack, so
// restoring 1 or 0 afterwards fails.
TEST(DcState, SaveAndRestoreBringBackObjectsModesAndClip) {
  Canvas c(4, 1);
  HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  SetTextColor(c.dc(), RGB(1, 1, 1));
  const int depth = SaveDC(c.dc());
  EXPECT_EQ(depth, 1);
  SelectObject(c.dc(), red);
  SetTextColor(c.dc(), RGB(2, 2, 2));
  SetROP2(c.dc(), R2_NOT);
  // Narrowing the clip to column 0 lets the later SetPixel at x 3 prove that the clip came back.
  IntersectClipRect(c.dc(), 0, 0, 1, 1);
  EXPECT_EQ(SaveDC(c.dc()), 2);
  EXPECT_TRUE(RestoreDC(c.dc(), -2));  // back to the first save
  EXPECT_EQ(GetTextColor(c.dc()), RGB(1, 1, 1));
  EXPECT_EQ(GetROP2(c.dc()), R2_COPYPEN);
  EXPECT_EQ(GetCurrentObject(c.dc(), OBJ_PEN), GetStockObject(BLACK_PEN));
  EXPECT_EQ(SetPixel(c.dc(), 3, 0, kBlack), kBlack) << "clip restored";
  EXPECT_FALSE(RestoreDC(c.dc(), 1)) << "nothing left to restore";
  EXPECT_FALSE(RestoreDC(c.dc(), 0));
  DeleteObject(red);
}

// Cutting column 2 out of columns 1 to 4 leaves two pieces, hence COMPLEXREGION; GetClipBox still
// reports the box around both.
TEST(DcState, ClipRectanglesNarrowAndExclude) {
  Canvas c(6, 1);
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  RECT all{0, 0, 6, 1};
  EXPECT_EQ(IntersectClipRect(c.dc(), 1, 0, 5, 1), SIMPLEREGION);
  EXPECT_EQ(ExcludeClipRect(c.dc(), 2, 0, 3, 1), COMPLEXREGION);
  FillRect(c.dc(), &all, black);
  EXPECT_EQ(c.Picture()[0], ".#.##.");
  RECT box;
  GetClipBox(c.dc(), &box);
  EXPECT_EQ(box, (RECT{1, 0, 5, 1}));
  SelectClipRgn(c.dc(), 0);
  HRGN rgn = CreateRectRgn(5, 0, 6, 1);
  EXPECT_EQ(SelectClipRgn(c.dc(), rgn), SIMPLEREGION);
  DeleteObject(rgn);  // the DC keeps its own copy
  c.Fill(kWhite);
  FillRect(c.dc(), &all, black);
  EXPECT_EQ(c.Picture()[0], ".....#");
}

TEST(Mapping, AnisotropicWindowAndViewportScaleAndPlaceDrawing) {
  // What a metafile player does: logical 0..100 shown at (2, 1) in 10 pixels.
  Canvas c(14, 12);
  // Device x is 2 + x * 10 / 100 and device y is 1 + y * 10 / 100. So the 0..50 by 0..100
  // rectangle covers columns 2 to 6 and rows 1 to 10, and (100, 100) maps to (12, 11).
  SetMapMode(c.dc(), MM_ANISOTROPIC);
  SetWindowOrgEx(c.dc(), 0, 0, nullptr);
  SetWindowExtEx(c.dc(), 100, 100, nullptr);
  SetViewportOrgEx(c.dc(), 2, 1, nullptr);
  SetViewportExtEx(c.dc(), 10, 10, nullptr);
  RECT r{0, 0, 50, 100};
  FillRect(c.dc(), &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(c.At(2, 1), kBlack);
  EXPECT_EQ(c.At(6, 10), kBlack);
  EXPECT_EQ(c.At(7, 1), kWhite);
  EXPECT_EQ(c.At(2, 11), kWhite);
  EXPECT_EQ(c.At(1, 1), kWhite);
  POINT p{100, 100};
  LPtoDP(c.dc(), &p, 1);
  EXPECT_EQ(p, (POINT{12, 11}));
  // Fonts scale with the drawing and report logical sizes.
  Use font(c.dc(), CreateFont(-80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kTestFontFace));
  TEXTMETRIC tm;
  // The font is 8 device pixels tall at this scale, yet it reports 80 logical units.
  GetTextMetrics(c.dc(), &tm);
  EXPECT_EQ(tm.tmHeight, 80);
  c.Fill(kWhite);
  SetBkMode(c.dc(), TRANSPARENT);
  TextOut(c.dc(), 0, 0, "A");
  EXPECT_EQ(c.At(2, 1), kBlack);
  EXPECT_EQ(c.At(4, 6), kBlack);
  EXPECT_EQ(c.At(5, 1), kWhite);
  // MM_TEXT ignores extents and back to one pixel per unit.
  SetMapMode(c.dc(), MM_TEXT);
  // Under MM_TEXT the extent call succeeds but changes nothing, so (3, 4) maps to itself.
  EXPECT_TRUE(SetWindowExtEx(c.dc(), 7, 7, nullptr));
  SetViewportOrgEx(c.dc(), 0, 0, nullptr);
  p = POINT{3, 4};
  LPtoDP(c.dc(), &p, 1);
  EXPECT_EQ(p, (POINT{3, 4}));
}

}  // namespace
}  // namespace gdi
