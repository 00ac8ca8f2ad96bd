#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "platform/gdi/DirectArea.h"
#include "platform/gdi/tests/Canvas.h"

namespace gdi {
namespace {

using testing::Canvas;
using testing::kBlack;
using testing::kWhite;
using testing::Use;

// A distinct colour per pixel, so that every copied pixel can be traced.
COLORREF Tag(int x, int y) { return RGB(x * 10 + 1, y * 10 + 1, 7); }

void Paint(Canvas& c) {
  for (int y = 0; y < c.height(); ++y) {
    for (int x = 0; x < c.width(); ++x) SetPixel(c.dc(), x, y, Tag(x, y));
  }
}

TEST(Rop3, FamiliesAndArbitraryCodesFollowTheirTruthTables) {
  const COLORREF P = RGB(0xF0, 0xCC, 0xAA), S = RGB(0x3C, 0x5A, 0x0F), D = RGB(0xFF, 0x0F, 0x55);
  struct Case {
    DWORD rop;
    COLORREF expected;
  };
  const Case cases[] = {
      {SRCCOPY, S},           {SRCAND, S & D},           {SRCPAINT, S | D},     {SRCINVERT, S ^ D},
      {SRCERASE, S & ~D},     {NOTSRCCOPY, ~S},          {NOTSRCERASE, ~(S | D)}, {MERGECOPY, P & S},
      {MERGEPAINT, ~S | D},   {PATCOPY, P},              {PATPAINT, P | ~S | D}, {PATINVERT, P ^ D},
      {DSTINVERT, ~D},        {BLACKNESS, 0},            {WHITENESS, 0xFFFFFF},
      {0x00B8074A, P ^ (S & (D ^ P))},                   // only the middle byte counts
      {0x00E20746, (S & P) | (~S & D)},
  };
  Canvas src(1, 1, S);
  for (const auto& k : cases) {
    Canvas dst(2, 1, D);
    Use brush(dst.dc(), CreateSolidBrush(P));
    EXPECT_TRUE(BitBlt(dst.dc(), 0, 0, 1, 1, src.dc(), 0, 0, k.rop));
    EXPECT_EQ(dst.At(0, 0), k.expected & 0xFFFFFF) << std::hex << k.rop;
    EXPECT_EQ(dst.At(1, 0), D);
  }
}

TEST(Rop3, PatBltUsesTheBrushAndRefusesSourceCodes) {
  Canvas c(3, 1, RGB(0x0F, 0x0F, 0x0F));
  Use brush(c.dc(), CreateSolidBrush(RGB(0xF0, 0x00, 0xFF)));
  EXPECT_TRUE(PatBlt(c.dc(), 0, 0, 2, 1, PATINVERT));
  EXPECT_EQ(c.At(1, 0), RGB(0xFF, 0x0F, 0xF0));
  EXPECT_EQ(c.At(2, 0), RGB(0x0F, 0x0F, 0x0F));
  EXPECT_FALSE(PatBlt(c.dc(), 0, 0, 2, 1, SRCCOPY));
}

TEST(BitBlt, OverlappingSelfCopiesScrollInEveryDirection) {
  struct Case {
    int dx, dy;
  };
  for (const Case k : {Case{2, 0}, Case{-2, 0}, Case{0, 1}, Case{0, -1}, Case{1, 1}}) {
    Canvas c(8, 4);
    Paint(c);
    // Copy the whole picture shifted by (dx, dy), as a scrolling view does.
    BitBlt(c.dc(), k.dx, k.dy, 8, 4, c.dc(), 0, 0, SRCCOPY);
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 8; ++x) {
        const int sx = x - k.dx, sy = y - k.dy;
        const COLORREF want = sx >= 0 && sx < 8 && sy >= 0 && sy < 4 ? Tag(sx, sy) : Tag(x, y);
        ASSERT_EQ(c.At(x, y), want) << "shift " << k.dx << "," << k.dy << " at " << x << "," << y;
      }
    }
  }
}

TEST(BitBlt, SourceOutsideItsBitmapLeavesTheDestinationAlone) {
  Canvas src(2, 2, kBlack);
  Canvas dst(4, 1);
  BitBlt(dst.dc(), 0, 0, 4, 1, src.dc(), -1, 0, SRCCOPY);
  EXPECT_EQ(dst.At(0, 0), kWhite);
  EXPECT_EQ(dst.At(1, 0), kBlack);
  EXPECT_EQ(dst.At(2, 0), kBlack);
  EXPECT_EQ(dst.At(3, 0), kWhite);
}

TEST(BitBlt, TwentyFourBitPicturesCopyOneToOneAroundTheClip) {
  // A bottom-up 24-bit section (a photo's canvas) onto a 32-bit bitmap with
  // a hole in its clip; the second copy reaches past the section's left edge.
  BITMAPINFO info;
  info.bmiHeader.biWidth = 6;
  info.bmiHeader.biHeight = 4;
  info.bmiHeader.biBitCount = 24;
  HBITMAP dib = CreateDIBSection(0, &info, DIB_RGB_COLORS, nullptr);
  ASSERT_NE(dib, 0u);
  HDC sdc = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(sdc, dib);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) SetPixel(sdc, x, y, Tag(x, y));
  Canvas dst(9, 9);
  ExcludeClipRect(dst.dc(), 3, 2, 5, 3);
  BitBlt(dst.dc(), 1, 1, 6, 4, sdc, 0, 0, SRCCOPY);
  BitBlt(dst.dc(), 0, 6, 4, 2, sdc, -2, 1, SRCCOPY);
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 9; ++x) {
      COLORREF want = kWhite;
      if (x >= 1 && x < 7 && y >= 1 && y < 5 && !(x >= 3 && x < 5 && y == 2)) want = Tag(x - 1, y - 1);
      if (x >= 2 && x < 4 && y >= 6 && y < 8) want = Tag(x - 2, y - 5);
      ASSERT_EQ(dst.At(x, y), want) << x << "," << y;
    }
  }
  SelectObject(sdc, old);
  DeleteDC(sdc);
  DeleteObject(dib);
}

TEST(StretchBlt, EnlargesShrinksAndMirrors) {
  Canvas src(4, 2);
  Paint(src);
  {
    Canvas dst(8, 4);
    StretchBlt(dst.dc(), 0, 0, 8, 4, src.dc(), 0, 0, 4, 2, SRCCOPY);
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 8; ++x) ASSERT_EQ(dst.At(x, y), Tag(x / 2, y / 2));
    }
  }
  {
    Canvas dst(2, 1);
    SetStretchBltMode(dst.dc(), COLORONCOLOR);
    StretchBlt(dst.dc(), 0, 0, 2, 1, src.dc(), 0, 0, 4, 2, SRCCOPY);
    EXPECT_EQ(dst.At(0, 0), Tag(1, 1));  // the sample in the middle of each block
    EXPECT_EQ(dst.At(1, 0), Tag(3, 1));
  }
  // A negative extent runs back from its start pixel; opposite signs mirror.
  for (bool mirrorDest : {true, false}) {
    Canvas dst(4, 1);
    if (mirrorDest) {
      StretchBlt(dst.dc(), 3, 0, -4, 1, src.dc(), 0, 0, 4, 1, SRCCOPY);
    } else {
      StretchBlt(dst.dc(), 0, 0, 4, 1, src.dc(), 3, 0, -4, 1, SRCCOPY);
    }
    for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.At(x, 0), Tag(3 - x, 0)) << mirrorDest;
  }
  {
    Canvas dst(4, 1);
    StretchBlt(dst.dc(), 3, 0, -4, 1, src.dc(), 3, 0, -4, 1, SRCCOPY);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.At(x, 0), Tag(x, 0)) << "both negative: no mirror";
  }
}

TEST(StretchBlt, ShrinkModesFoldTheDroppedPixels) {
  Canvas src(2, 1);
  SetPixel(src.dc(), 0, 0, RGB(0xF0, 0x0F, 100));
  SetPixel(src.dc(), 1, 0, RGB(0x3C, 0xFF, 200));
  struct Case {
    int mode;
    COLORREF expected;
  };
  for (const Case k : {Case{BLACKONWHITE, RGB(0x30, 0x0F, 100 & 200)}, Case{WHITEONBLACK, RGB(0xFC, 0xFF, 100 | 200)},
                       Case{HALFTONE, RGB(0x96, 0x87, 150)}, Case{COLORONCOLOR, RGB(0x3C, 0xFF, 200)}}) {
    Canvas dst(1, 1);
    SetStretchBltMode(dst.dc(), k.mode);
    StretchBlt(dst.dc(), 0, 0, 1, 1, src.dc(), 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(dst.At(0, 0), k.expected) << "mode " << k.mode;
  }
}

TEST(BitBlt, WindowDcsPlaceAndClipOnTheirSurface) {
  auto surface = Surface::Create(20, 20);
  surface->Clear(kWhite);
  // A child window at (5, 6) of its top-level surface, its lower part hidden.
  HDC dc = CreateDCForSurface(surface, 5, 6, RECT{5, 6, 15, 12});
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT all{-100, -100, 100, 100};
  FillRect(dc, &all, red);
  EXPECT_EQ(surface->GetPixel(5, 6), RGB(255, 0, 0));
  EXPECT_EQ(surface->GetPixel(14, 11), RGB(255, 0, 0));
  EXPECT_EQ(surface->GetPixel(15, 11), kWhite);
  EXPECT_EQ(surface->GetPixel(14, 12), kWhite);
  EXPECT_EQ(surface->GetPixel(4, 6), kWhite);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 0, 6), CLR_INVALID);
  // Self-blit through a window DC reads its own origin too.
  SetPixel(dc, 0, 0, kBlack);
  BitBlt(dc, 3, 2, 1, 1, dc, 0, 0, SRCCOPY);
  EXPECT_EQ(surface->GetPixel(8, 8), kBlack);
  RECT box;
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  EXPECT_EQ(box, (RECT{0, 0, 10, 6}));
  // A window DC holds no bitmap.
  HBITMAP bmp = CreateCompatibleBitmap(dc, 2, 2);
  EXPECT_EQ(SelectObject(dc, bmp), 0u);
  DeleteObject(bmp);
  DeleteObject(red);
  DeleteDC(dc);
}

// A picture may be written straight onto a surface only where a 1:1 copy
// through the DC would land whole: unclipped, unscaled, unmirrored, top-down.
TEST(BitBlt, DirectAreaOnlyWhereACopyLandsWhole) {
  auto surface = Surface::Create(20, 20);
  struct Case {
    const char* what;
    void (*setup)(HDC);
    int x, y, w, h;
    RECT expected;  // empty: no direct area
  };
  const Case cases[] = {
      {"the whole window", [](HDC) {}, 0, 0, 10, 10, {5, 6, 15, 16}},
      {"a part of it", [](HDC) {}, 2, 1, 4, 4, {7, 7, 11, 11}},
      {"past its edge", [](HDC) {}, 0, 0, 11, 10, {}},
      {"a moved origin", [](HDC dc) { SetViewportOrgEx(dc, 1, 2, nullptr); }, 0, 0, 4, 4, {6, 8, 10, 12}},
      {"a clip inside", [](HDC dc) { IntersectClipRect(dc, 0, 0, 5, 10); }, 0, 0, 10, 10, {}},
      {"within that clip", [](HDC dc) { IntersectClipRect(dc, 0, 0, 5, 10); }, 0, 0, 5, 10, {5, 6, 10, 16}},
      {"scaled", [](HDC dc) {
         SetMapMode(dc, MM_ANISOTROPIC);
         SetViewportExtEx(dc, 2, 2, nullptr);
       }, 0, 0, 4, 4, {}},
      {"mirrored", [](HDC dc) {
         SetMapMode(dc, MM_ANISOTROPIC);
         SetViewportExtEx(dc, -1, 1, nullptr);
         SetViewportOrgEx(dc, 9, 0, nullptr);
       }, 0, 0, 4, 4, {}},
  };
  for (const Case& c : cases) {
    HDC dc = CreateDCForSurface(surface, 5, 6, RECT{5, 6, 15, 16});  // a 10 x 10 window at (5, 6)
    c.setup(dc);
    const DirectArea a = GetDirectArea(dc, c.x, c.y, c.w, c.h);
    if (IsRectEmpty(&c.expected)) {
      EXPECT_EQ(a.surface, nullptr) << c.what;
    } else {
      EXPECT_EQ(a.surface, surface) << c.what;
      EXPECT_EQ(a.rect, c.expected) << c.what;
    }
    DeleteDC(dc);
  }
  // A bottom-up bitmap keeps its rows the other way round.
  for (bool bottomUp : {true, false}) {
    BITMAPINFO info;
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = 4;
    info.bmiHeader.biHeight = bottomUp ? 4 : -4;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits);
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, bmp);
    EXPECT_EQ(GetDirectArea(dc, 0, 0, 4, 4).surface != nullptr, !bottomUp) << bottomUp;
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bmp);
  }
}

// A presenter asks a surface what was drawn on it since the generation it
// last took: the bounds of the drawing calls since then, clipped to the
// surface, and nothing when none drew.
TEST(Surface, DrawingsTellTheBoundsOfWhatTheyDrew) {
  Canvas c(40, 30);
  const auto surface = GetBitmapSurface(c.bitmap());
  const HBRUSH brush = CreateSolidBrush(kBlack);
  struct Step {
    const char* what;
    std::function<void()> draw;
    RECT drawn;
  };
  const Step steps[] = {
      {"fill", [&] { RECT r{2, 3, 6, 5}; FillRect(c.dc(), &r, brush); }, RECT{2, 3, 6, 5}},
      {"copy", [&] { BitBlt(c.dc(), 10, 10, 4, 4, c.dc(), 0, 0, SRCCOPY); }, RECT{10, 10, 14, 14}},
      {"line", [&] { MoveToEx(c.dc(), 5, 20, nullptr); LineTo(c.dc(), 15, 20); }, RECT{5, 20, 15, 21}},
      {"past the edge", [&] { PatBlt(c.dc(), 35, 25, 20, 20, BLACKNESS); }, RECT{35, 25, 40, 30}},
      {"nothing drawn", [&] { RECT r{50, 50, 60, 60}; FillRect(c.dc(), &r, brush); }, RECT{}},
  };
  for (const Step& step : steps) {
    const uint64_t since = surface->Generation();
    surface->Taken();
    step.draw();
    const RECT drawn = surface->DrawnSince(since);
    if (IsRectEmpty(&step.drawn)) EXPECT_TRUE(IsRectEmpty(&drawn)) << step.what;
    else EXPECT_EQ(drawn, step.drawn) << step.what;
  }
  // A band drawn a row at a time and taken every second row gives the new
  // rows only, not the band so far.
  uint64_t since = surface->Generation();
  surface->Taken();
  for (int y = 0; y < 6; ++y) {
    RECT row{0, y, 40, y + 1};
    FillRect(c.dc(), &row, brush);
    if (y % 2 == 0) continue;
    EXPECT_EQ(surface->DrawnSince(since), (RECT{0, y - 1, 40, y + 1})) << y;
    since = surface->Generation();
    surface->Taken();
  }
  // More separate drawings than are kept one by one: older ones are merged,
  // so what is asked for is within the answer; the latest stays exact.
  since = surface->Generation();
  for (int i = 0; i < 12; ++i) {
    RECT dot{3 * i, 2 * i, 3 * i + 1, 2 * i + 1};
    FillRect(c.dc(), &dot, brush);
    surface->Taken();
  }
  const RECT all = surface->DrawnSince(since), dots{0, 0, 34, 23};
  RECT both;
  IntersectRect(&both, &all, &dots);
  EXPECT_EQ(both, dots);
  EXPECT_EQ(surface->DrawnSince(surface->Generation() - 1), (RECT{33, 22, 34, 23}));
  DeleteObject(brush);
}

// Runs copied between the two pixel formats (four pixels at a time where
// the processor can, then one by one) and runs of one colour land on their
// pixels alone, every length and offset alike, the pad byte 0.
TEST(Surface, RunsCopyAndFillBetweenFormatsWithinTheirPixels) {
  constexpr int kWidth = 48;
  auto tag = [](int x, int y) { return uint32_t(0x10203) * uint32_t(x + 1) + uint32_t(y) * 0x70000u; };
  for (const int fromBits : {24, 32}) {
    for (const int toBits : {24, 32}) {
      auto from = Surface::CreateDib(kWidth, 2, fromBits, true);
      for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < kWidth; ++x) {
          from->SetRgb(x, y, tag(x, y));
          if (fromBits == 32) from->Row(y)[x * 4 + 3] = 0xEE;  // a pad byte not to be copied
        }
      }
      for (const int n : {1, 2, 5, 6, 7, 9, 13, 31, 40}) {
        for (const int at : {0, 1, 3}) {
          auto to = Surface::CreateDib(kWidth, 1, toBits, false);
          std::fill(to->Bits(), to->Bits() + to->SizeBytes(), uint8_t{0x55});
          to->CopyRun(at, 0, n, *from, 5 - at % 2, 1);
          for (int x = 0; x < kWidth; ++x) {
            const bool in = x >= at && x < at + n;
            ASSERT_EQ(to->GetRgb(x, 0), in ? tag(x - at + 5 - at % 2, 1) : 0x555555u)
                << fromBits << " to " << toBits << ", " << n << " at " << at << ": " << x;
            if (toBits == 32) ASSERT_EQ(to->Row(0)[x * 4 + 3], in ? 0 : 0x55) << n << " at " << at << ": " << x;
          }
          to->FillRun(at, 0, n, 0xABCDEF);
          for (int x = 0; x < kWidth; ++x)
            ASSERT_EQ(to->GetRgb(x, 0), x >= at && x < at + n ? 0xABCDEFu : 0x555555u) << n << " at " << at;
        }
      }
    }
  }
}

}  // namespace
}  // namespace gdi
