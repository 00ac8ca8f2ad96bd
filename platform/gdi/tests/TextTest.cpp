/*
 * Checks how text is measured and drawn on small canvases whose pixels are compared as rows of
 * characters. Most tests use the built-in test face. Its metrics are whole fractions of the
 * height, so every glyph edge can be traced by hand. The last three tests load real font files.
 * They check only ranges, widths relative to each other and that the matched files exist.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "platform/gdi/FontEngine.h"
#include "platform/gdi/tests/Canvas.h"

namespace gdi {
namespace {

using testing::Canvas;
using testing::kBlack;
using testing::kWhite;
using testing::Use;
using Picture = std::vector<std::string>;

// The test face at 8 pixels: advance 4, box 3 wide and 6 high, descent 2.
HFONT TestFont(int height = -8, bool underline = false) {
  // Height -8 asks for an 8-pixel face; the metrics test expects the same sizes from 16 as from
  // -16.
  return CreateFont(height, 0, 0, 0, FW_NORMAL, 0, underline, 0, 0, 0, 0, 0, 0, kTestFontFace);
}

TEST(TestFace, MetricsFollowTheRequestedHeight) {
  Canvas c(1, 1);
  // For -9 the integer divisions round down: descent 9 / 4 = 2, ascent 7, average width 9 / 2 = 4,
  // so "Über" measures 16 by 9.
  for (int h : {-16, 16, -9}) {
    Use font(c.dc(), TestFont(h));
    TEXTMETRIC tm;
    ASSERT_TRUE(GetTextMetrics(c.dc(), &tm));
    const int H = std::abs(h);
    EXPECT_EQ(tm.tmHeight, H);
    EXPECT_EQ(tm.tmDescent, H / 4);
    EXPECT_EQ(tm.tmAscent, H - H / 4);
    EXPECT_EQ(tm.tmInternalLeading, 0);
    EXPECT_EQ(tm.tmAveCharWidth, H / 2);
    SIZE ext;
    GetTextExtentPoint32(c.dc(), "Über", &ext);  // four characters, not five bytes
    EXPECT_EQ(ext, (SIZE{4 * (H / 2), H}));
  }
}

TEST(TextOut, TransparentDrawsOnlyGlyphsAndOpaqueFillsTheCells) {
  Canvas c(11, 9);
  Use font(c.dc(), TestFont());
  SetBkMode(c.dc(), TRANSPARENT);
  // A covers x 1 to 3 and the space's cell 5 to 8 stays empty; B starts at 9 and is cut by the
  // 11-pixel canvas. Glyph rows 1 to 6 sit above the baseline at row 7.
  TextOut(c.dc(), 1, 1, "A B");
  EXPECT_EQ(c.Picture(), (Picture{
                             "...........",
                             ".###.....##",
                             ".###.....##",
                             ".###.....##",
                             ".###.....##",
                             ".###.....##",
                             ".###.....##",
                             "...........",
                             "...........",
                         }));
  c.Fill(kWhite);
  SetBkMode(c.dc(), OPAQUE);
  SetBkColor(c.dc(), RGB(255, 0, 0));
  // The opaque cell is one advance wide and the full height, columns 1 to 4 and rows 1 to 8, so
  // the fourth column and the two descent rows show the background colour.
  TextOut(c.dc(), 1, 1, "A");
  EXPECT_EQ(c.Picture(), (Picture{
                             "...........",
                             ".###?......",
                             ".###?......",
                             ".###?......",
                             ".###?......",
                             ".###?......",
                             ".###?......",
                             ".????......",
                             ".????......",
                         }));
}

TEST(TextOut, AlignmentAndUnderlinedFonts) {
  Canvas c(12, 10);
  Use font(c.dc(), TestFont(-8, true));
  SetBkMode(c.dc(), TRANSPARENT);
  SetTextAlign(c.dc(), TA_RIGHT | TA_BASELINE);
  // Right and baseline alignment put the 8-pixel run at x 2 to 9 with its baseline at row 7, so
  // the 6-high glyphs fill rows 1 to 6.
  TextOut(c.dc(), 10, 7, "AB");
  const Picture pic = c.Picture();
  EXPECT_EQ(pic[0], "............");
  EXPECT_EQ(pic[1], "..###.###...");
  EXPECT_EQ(pic[6], "..###.###...");
  // The underline spans both whole advances, x 2 to 9, not just the 3-wide glyphs.
  EXPECT_EQ(pic[7], "..########..") << "underline on the baseline row";
  EXPECT_EQ(pic[8], "............");
}

TEST(DrawText, CentresASingleLineInItsRectangle) {
  Canvas c(20, 12);
  Use font(c.dc(), TestFont());
  SetBkMode(c.dc(), TRANSPARENT);
  RECT r{0, 0, 20, 12};
  // The result 10 equals the top offset 2 plus the line height 8.
  EXPECT_EQ(DrawText(c.dc(), "AB", &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE), 10);
  // 8 wide, 8 high: left at (20 - 8) / 2 = 6, top at (12 - 8) / 2 = 2.
  EXPECT_EQ(c.At(6, 2), kBlack);
  EXPECT_EQ(c.At(5, 2), kWhite);
  // Column 9 is A's empty fourth column. (12, 7) is B's last glyph row at 2 + 6 - 1, and (12, 8)
  // is its first descent row.
  EXPECT_EQ(c.At(9, 2), kWhite);
  EXPECT_EQ(c.At(12, 7), kBlack);
  EXPECT_EQ(c.At(12, 8), kWhite);
  EXPECT_EQ(c.At(6, 1), kWhite);
  RECT bottom{0, 0, 20, 12};
  // When only measuring, the result is one line's height and no bottom offset is added.
  EXPECT_EQ(DrawText(c.dc(), "A", &bottom, DT_BOTTOM | DT_RIGHT | DT_SINGLELINE | DT_CALCRECT), 8);
}

TEST(DrawText, WrapsAtSpacesAndBreaksAtLineEnds) {
  Canvas c(1, 1);
  Use font(c.dc(), TestFont());
  struct Case {
    const char* text;
    UINT flags;
    RECT expected;
  };
  const Case cases[] = {
      {"AAA BBB CC", DT_WORDBREAK, RECT{0, 0, 12, 24}},  // "AAA" / "BBB" / "CC" in a 5-character box
      {"AAAAAAA B", DT_WORDBREAK, RECT{0, 0, 28, 16}},   // a long word keeps its own line
      {"A\r\nBB\nCCC\rD", 0, RECT{0, 0, 12, 32}},
      {"A\r\nBB", DT_SINGLELINE, RECT{0, 0, 12, 8}},     // no breaks on a single line
      {"AAA BBB CC", 0, RECT{0, 0, 40, 8}},              // no wrapping without DT_WORDBREAK
      {"&File", 0, RECT{0, 0, 16, 8}},
      {"A&&B", 0, RECT{0, 0, 12, 8}},
      {"&File", DT_NOPREFIX, RECT{0, 0, 20, 8}},
      {"\tA", DT_EXPANDTABS, RECT{0, 0, 36, 8}},         // a tab runs to 8 average widths
  };
  for (const auto& k : cases) {
    // The 20-pixel width holds five 4-pixel advances. The computed right edge is the widest line
    // and may pass 20, and the bottom is the line count times 8. "&File" measures as "File" (16)
    // and "A&&B" as "A&B" (12), while the tab gives 8 × 4 = 32 plus A's 4.
    RECT r{0, 0, 20, 100};
    const int h = DrawText(c.dc(), k.text, &r, k.flags | DT_CALCRECT);
    EXPECT_EQ(r, k.expected) << k.text;
    EXPECT_EQ(h, k.expected.bottom) << k.text;
  }
}

TEST(DrawText, MnemonicUnderlinesTheMarkedCharacterOnly) {
  Canvas c(12, 8);
  Use font(c.dc(), TestFont());
  SetBkMode(c.dc(), TRANSPARENT);
  RECT r{0, 0, 12, 8};
  DrawText(c.dc(), "A&BC", &r, 0);
  // A's cell is x 0 to 3, so the mark under B spans B's whole advance, x 4 to 7, on row 6, just
  // below the 6-high glyphs.
  EXPECT_EQ(c.Picture()[6], "....####....");
  c.Fill(kWhite);
  DrawText(c.dc(), "A&BC", &r, DT_HIDEPREFIX);
  EXPECT_EQ(c.Picture()[6], "............");
  // On a later line, the mark follows its character.
  Canvas tall(12, 16);
  Use font2(tall.dc(), TestFont());
  RECT r2{0, 0, 12, 16};
  // The second line starts at y 8, so D's mark lands on row 8 + 6 = 14 and the first line stays
  // unmarked.
  DrawText(tall.dc(), "AB\nC&D", &r2, 0);
  EXPECT_EQ(tall.Picture()[14], "....####....");
  EXPECT_EQ(tall.Picture()[6], "............");
}

TEST(DrawText, ClipsToItsRectangleUnlessTold) {
  Canvas c(12, 8);
  Use font(c.dc(), TestFont());
  RECT r{0, 0, 6, 8};
  // A covers x 0 to 2 and B starts at 4; the 6-wide rectangle keeps only B's columns 4 and 5.
  DrawText(c.dc(), "AB", &r, DT_SINGLELINE);
  EXPECT_EQ(c.At(3, 0), kWhite) << "gap after A";
  EXPECT_EQ(c.At(5, 0), kBlack) << "B inside the rectangle";
  EXPECT_EQ(c.At(6, 0), kWhite) << "B clipped";
  DrawText(c.dc(), "AB", &r, DT_SINGLELINE | DT_NOCLIP);
  EXPECT_EQ(c.At(6, 0), kBlack);
}

TEST(FreeType, LiberationSansDrawsAntialiasedTextInsideItsExtent) {
  Canvas c(80, 30);
  Use font(c.dc(), CreateFont(FontHeightFromPoints(8.25), 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial"));
  TEXTMETRIC tm;
  GetTextMetrics(c.dc(), &tm);
  // 8.25 points come to a character height of 11 pixels, and the font's cell height may be 12 to
  // 15.
  EXPECT_EQ(FontHeightFromPoints(8.25), -11);
  EXPECT_GE(tm.tmHeight, 12);
  EXPECT_LE(tm.tmHeight, 15);
  EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
  SIZE ext;
  GetTextExtentPoint32(c.dc(), "Hxg", &ext);
  EXPECT_GT(ext.cx, 15);
  EXPECT_LT(ext.cx, 30);
  SetBkMode(c.dc(), TRANSPARENT);
  TextOut(c.dc(), 10, 5, "Hxg");
  int inked = 0, grey = 0;
  for (int y = 0; y < c.height(); ++y) {
    for (int x = 0; x < c.width(); ++x) {
      const COLORREF p = c.At(x, y);
      if (p == kWhite) continue;
      ++inked;
      if (p != kBlack) ++grey;
      EXPECT_GE(x, 10);
      // Every inked pixel must lie in the box from the origin (10, 5), spanning the measured width
      // plus one column and the cell height.
      EXPECT_LT(x, 10 + ext.cx + 1);
      EXPECT_GE(y, 5);
      EXPECT_LT(y, 5 + tm.tmHeight);
    }
  }
  EXPECT_GT(inked, 30);
  EXPECT_GT(grey, 0) << "edges are blended";
  // Bold is wider than regular.
  Use bold(c.dc(), CreateFont(-11, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif"));
  SIZE boldExt;
  GetTextExtentPoint32(c.dc(), "Hxg", &boldExt);
  // At the same -11 height, the bold request must measure the same text wider than the regular
  // face above.
  EXPECT_GT(boldExt.cx, ext.cx);
}

TEST(FreeType, FaceNamesMapOntoTheLiberationFamilies) {
  Canvas c(1, 1);
  // A monospaced face gives "iiii" and "MMMM" equal widths, while a proportional one gives the
  // narrow letters less.
  auto width = [&](const char* face) {
    Use font(c.dc(), CreateFont(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, face));
    SIZE a, b;
    GetTextExtentPoint32(c.dc(), "iiii", &a);
    GetTextExtentPoint32(c.dc(), "MMMM", &b);
    return std::pair{a.cx, b.cx};
  };
  const auto mono = width("Courier New");
  EXPECT_EQ(mono.first, mono.second);
  // Fixedsys must resolve to Courier New's widths, and Small Fonts and an unknown name to Arial's.
  EXPECT_EQ(width("Fixedsys"), mono);
  const auto sans = width("Arial");
  EXPECT_LT(sans.first, sans.second);
  EXPECT_EQ(width("Small Fonts"), sans);
  EXPECT_EQ(width("No Such Face"), sans);
  EXPECT_NE(width("Times New Roman"), sans);
}

// The fonts are found through the font configuration too, as a font file
// of the asked style (where the usual folder does not have them).
TEST(FreeType, TheFontConfigurationFindsEachStyle) {
  std::set<std::string> files;
  for (const bool bold : {false, true})
    for (const bool italic : {false, true}) {
      // All four bold and italic combinations must name an existing file, and the set must end up
      // with four distinct paths.
      const std::string file = MatchedFontFile("Liberation Sans", bold, italic);
      EXPECT_TRUE(std::filesystem::is_regular_file(file)) << file;
      files.insert(file);
    }
  EXPECT_EQ(files.size(), 4u) << "one file per style";
}

}  // namespace
}  // namespace gdi
