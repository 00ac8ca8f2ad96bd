// What the list paints, read back pixel by pixel. With the test face every
// glyph of the 8-point fonts is a 4 x 9 box in a 5-pixel advance.
#include <gtest/gtest.h>

#include "controls/panels/tests/KVSFLFixture.h"

namespace kevor::test {
namespace {

constexpr int32_t kWhite = 0xFFFFFF, kBlack = 0, kDarkGrey = 0x808080, kFace = 0xC0C0C0;

class KVSFLPaintTest : public KVSFLTest {
 protected:
  // Adds rows without painting; indent 2 puts the text start at x 4.
  void Rows(int n, int16_t indent = 0, int32_t rowColor = 0) {
    for (int i = 0; i < n; ++i) list->AddItem("r", Variant(i), 0, false, true, nullptr, indent, rowColor);
  }
  int Count(int x0, int y0, int x1, int y1, int32_t colour) const {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) n += Pixel(x, y) == colour;
    return n;
  }
  bool Column(int x, int y0, int y1, int32_t colour) const {
    return Count(x, y0, x, y1, colour) == y1 - y0 + 1;
  }
  bool Row(int y, int x0, int x1, int32_t colour) const { return Count(x0, y, x1, y, colour) == x1 - x0 + 1; }
  // x of the left column of every glyph box written on row y between x0 and x1.
  std::vector<int> GlyphStarts(int y, int x0, int x1, int32_t colour) const {
    std::vector<int> out;
    for (int x = x0; x <= x1; ++x)
      if (Pixel(x, y) == colour && Pixel(x - 1, y) != colour) out.push_back(x);
    return out;
  }
};

TEST_F(KVSFLPaintTest, ScrollBarsShowWhenTheRowsReachTheHeight) {
  struct {
    int style;
    bool header, hscroll;
    int height, items;
    bool vs, hs;
  } cases[] = {
      {0, false, false, 180, 10, true, false},  // 180 \ 18 = 10 rows and 10 >= 10
      {0, false, false, 198, 10, false, false},
      {0, false, true, 180, 9, true, false},  // HS2 takes 16 pixels: 164 \ 18 = 9
      {0, false, true, 180, 8, false, false},
      {0, true, false, 198, 10, false, false},  // the header is not deducted
      {1, false, false, 0, 1, false, false},    // one-row style at its own height 22: F = 1
      {1, false, false, 0, 2, false, true},
      {1, true, false, 0, 1, false, true},  // with the header F = 0
  };
  for (const auto& c : cases) {
    Place();
    list->SetHorizontalScroll(c.hscroll);
    list->SetHeaderEnabled(c.header);
    if (c.style == 1) {
      list->SetListStyle(1);
      EXPECT_EQ(list->ScaleHeight(), 22);
    } else {
      Resize(200, c.height);
    }
    Rows(c.items);
    list->Refresh();
    EXPECT_EQ(list->VS->Visible(), c.vs) << c.style << " " << c.height << " " << c.items;
    EXPECT_EQ(list->HS->Visible(), c.hs) << c.style << " " << c.height << " " << c.items;
  }
}

TEST_F(KVSFLPaintTest, RowColourSelectionBarAndTextColours) {
  list->AddItem("ab", Variant(), 0x0000FF, false, true, nullptr, 0, 0x00FF00);
  list->AddItem("cd", Variant(), 0x0000FF, false, true, nullptr, 0, 0x00FF00);
  list->SetListIndex(1);
  // Row 0 (y 1 .. 18): its colour from x 2 to W - 2, red text at x 2.
  EXPECT_TRUE(Row(1, 2, 198, 0x00FF00));
  EXPECT_EQ(Pixel(198, 18), 0x00FF00);
  EXPECT_EQ(Pixel(1, 5), kWhite);
  EXPECT_EQ(Pixel(199, 5), kWhite);
  EXPECT_EQ(GlyphStarts(5, 2, 60, 0x0000FF), (std::vector<int>{2, 7}));
  // Row 1 (y 19 .. 36): the selection bar over the row colour, white text.
  EXPECT_EQ(Pixel(150, 19), 0x800000);
  EXPECT_EQ(Pixel(150, 36), 0x800000);
  EXPECT_TRUE(Row(25, 2, 5, kWhite));
  EXPECT_EQ(Pixel(6, 25), 0x800000);
  EXPECT_TRUE(Row(25, 7, 10, kWhite));

  // The one-row style shows the selected row in its own colour without a bar.
  list->SetListStyle(1);
  ASSERT_EQ(list->HS->Value(), 1);
  EXPECT_EQ(Pixel(150, 2), 0x00FF00);
  EXPECT_EQ(GlyphStarts(6, 2, 60, 0x0000FF), (std::vector<int>{2, 7}));
}

TEST_F(KVSFLPaintTest, NumberColumnWidthFollowsTheItemCount) {
  struct {
    int items;
    int width;  // pattern width + 12
    std::vector<int> firstDigits;  // glyph starts of row 1's number
  } cases[] = {{9, 17, {6}}, {10, 22, {6, 11}}, {1000, 32, {6, 11, 16, 21}}, {10000, 37, {6, 11, 16, 21, 26}}};
  for (const auto& c : cases) {
    Place();
    list->Numerierung = true;
    Rows(c.items);
    list->Refresh();
    EXPECT_EQ(list->TextLeft, c.width) << c.items;
    EXPECT_EQ(Pixel(c.width, 100), kFace) << c.items;
    EXPECT_EQ(Pixel(c.width + 1, 100), kWhite) << c.items;
    // Row numbers in the surface's own (black) text colour at (6, y + 2).
    EXPECT_EQ(GlyphStarts(5, 1, c.width, kBlack), c.firstDigits) << c.items;
  }
}

TEST_F(KVSFLPaintTest, AHeaderTextDarkensTheNumberColumnAndDrawsItsEdge) {
  list->Numerierung = true;
  list->HeaderText = "Name";
  Rows(3);
  list->Refresh();
  EXPECT_EQ(Pixel(5, 100), 0xACACAC);
  EXPECT_TRUE(Column(17, 18, 179, kBlack));

  // With the header switched on but no text, the first row starts R lower
  // and nothing of a header is drawn.
  Place();
  list->HeaderEnabled = true;
  list->AddItem("ab", Variant(), 0, false, true);
  list->Refresh();
  EXPECT_EQ(Count(0, 0, 199, 18, kBlack), 0);
  EXPECT_EQ(GlyphStarts(22, 0, 60, kBlack), (std::vector<int>{2, 7}));
}

TEST_F(KVSFLPaintTest, HeaderBandTextAndBorders) {
  list->HeaderEnabled = true;
  list->HeaderText = "a|b";
  list->BorderStyle = 2;
  list->RandfarbeHinten = 0x404040;
  Rows(2, 2);
  list->Refresh();
  EXPECT_EQ(Pixel(100, 5), kFace);
  EXPECT_TRUE(Row(18, 1, 198, kBlack));
  // Written at the widest text start less 2 (4 - 2), the bar as a blank
  // with its column line in the middle (2 + 10 - 2.5 -> 10).
  EXPECT_EQ(GlyphStarts(5, 1, 40, kBlack), (std::vector<int>{2, 10, 12}));
  EXPECT_EQ(Pixel(0, 100), 0x404040);
  EXPECT_EQ(Pixel(100, 0), 0x404040);
  EXPECT_EQ(Pixel(199, 100), kWhite);
  EXPECT_EQ(Pixel(100, 179), kWhite);

  list->BorderStyle = 1;
  list->Refresh();
  EXPECT_EQ(Pixel(0, 100), kBlack);
  EXPECT_EQ(Pixel(199, 100), kBlack);
}

TEST_F(KVSFLPaintTest, TreeLinesNeedADeepIndentAndShortRows) {
  Rows(2, 30);
  list->Refresh();
  // lx = indent + 2 - 27 = 5; rows at y 1 and 19, mid-row at y + 9.
  EXPECT_TRUE(Column(5, 1, 19, kDarkGrey) || Column(5, 1, 18, kDarkGrey));
  EXPECT_TRUE(Row(10, 5, 13, kDarkGrey));
  EXPECT_TRUE(Column(5, 19, 28, kDarkGrey));
  EXPECT_NE(Pixel(5, 29), kDarkGrey);  // the last row ends at mid-row

  for (auto [indent, height] : {std::pair{29, 18}, std::pair{30, 32}}) {
    Place();
    list->Bildinhalt = static_cast<int16_t>(height);
    Rows(2, static_cast<int16_t>(indent));
    list->Refresh();
    EXPECT_EQ(Count(0, 0, 40, 179, kDarkGrey), 0) << indent << " " << height;
  }
}

TEST_F(KVSFLPaintTest, CheckBoxesAndExpanders) {
  list->AddItem("a", Variant(), 0, false, true, nullptr, 0, 0, 1, 0);
  list->AddItem("a", Variant(), 0, false, true, nullptr, 0, 0, 1, 1);
  list->Refresh();
  // Cell corner (2, 2): white inside, black top and left edges.
  EXPECT_TRUE(Row(2, 2, 14, kBlack));
  EXPECT_TRUE(Column(2, 2, 14, kBlack));
  EXPECT_TRUE(Row(3, 3, 13, kDarkGrey));
  EXPECT_EQ(Pixel(13, 13), kFace);
  EXPECT_EQ(Count(4, 4, 12, 12, kBlack), 0);
  EXPECT_GT(Count(4 + 2, 4 + 18, 12, 12 + 18, kBlack), 6);  // the check mark
  // The text moves 16 pixels to the right.
  EXPECT_EQ(GlyphStarts(6, 15, 60, kBlack), std::vector<int>{18});

  list->TreeStyle = true;
  list->Refresh();
  EXPECT_TRUE(Row(3, 3, 15, kBlack));
  EXPECT_TRUE(Row(9, 6, 13, kBlack));          // minus
  EXPECT_EQ(Pixel(9, 7), kWhite);              // no upright while unchecked
  EXPECT_TRUE(Column(9, 18 + 6, 18 + 13, kBlack));  // plus on the checked row
}

TEST_F(KVSFLPaintTest, RowPicturesNeedAHeightOtherThan18AndRoomToTheLeft) {
  auto red = Solid(4, 4, 0xFFFF0000);
  struct {
    int16_t height, indent;
    uint8_t checkBox;
    int left;  // expected picture column, -1: none
  } cases[] = {
      {18, 20, 0, -1},
      {16, 20, 0, 4},    // 20 + 2 - 16 - 2
      {16, 0, 1, 18},    // 0 + 2 + 16 + 18 - 16 - 2
      {18, 0, 1, -1},
  };
  for (const auto& c : cases) {
    Place();
    list->Bildinhalt = c.height;
    list->AddItem("", Variant(), 0, false, true, red, c.indent, 0, c.checkBox);
    list->Refresh();
    const int reds = Count(0, 0, 199, 40, 0x0000FF);
    if (c.left < 0) {
      EXPECT_EQ(reds, 0) << c.height;
    } else {
      EXPECT_EQ(reds, c.height * c.height) << c.height;
      EXPECT_EQ(Pixel(c.left, 1), 0x0000FF);
      EXPECT_NE(Pixel(c.left - 1, 1), 0x0000FF);
    }
  }
}

TEST_F(KVSFLPaintTest, SideScrollMovesTheRowsButNotTheNumbers) {
  list->Numerierung = true;
  list->SetHorizontalScroll(true);
  list->AddItem("ab", Variant(), 0, false, true, nullptr, 100, 0x00FF00);
  list->Refresh();
  EXPECT_EQ(Pixel(17 + 102, 15), 0x00FF00);
  list->HS2->SetValue(50);
  EXPECT_EQ(list->TextLeft, 17 - 50);
  EXPECT_EQ(Pixel(17 + 102 - 50, 15), 0x00FF00);
  EXPECT_NE(Pixel(17 + 102 - 51, 15), 0x00FF00);
  EXPECT_EQ(GlyphStarts(5, 1, 17, kBlack), std::vector<int>{6});
  // The side bar sits below the number column.
  EXPECT_EQ(list->HS2->Left(), 18);
  EXPECT_EQ(list->HS2->Top(), 164);

  list->SetNumerierung(false);
  list->SetHorizontalScroll(false);
  EXPECT_EQ(list->TextLeft, 0);
}

TEST_F(KVSFLPaintTest, AZeroRowHeightBecomes18) {
  list->SetBildinhalt(0);
  EXPECT_EQ(list->Bildinhalt, 18);
}

// ------------------------------------------------------------------ markup

TEST_F(KVSFLPaintTest, PictureMarksDrawNumberedPictures) {
  list->AddUserPic(Solid(2, 2, 0xFFFF0000));
  list->AddUserPic(Solid(2, 2, 0xFF00FF00));
  list->AddUserPic(Solid(2, 2, 0xFF0000FF));
  struct {
    std::string text;
    int32_t colour;  // of the square at the text start, -1: none
    int wordAt;
  } cases[] = {
      {"[image]index=2[image] w", 0x00FF00, 2 + 15 + 5},
      {"[image]index=7[image] w", -1, 2 + 5},
      {"[image]index=1=2[image] w", -1, 2 + 5},
      {"[image]index=[image] w", -1, 2 + 5},
      {"[image]see index=1[image] w", 0x0000FF, 2 + 15 + 5},
  };
  for (const auto& c : cases) {
    list->Clear();
    list->AddItem(c.text);
    if (c.colour >= 0) {
      EXPECT_EQ(Count(2, 1, 19, 18, c.colour), 18 * 18) << c.text;
    } else {
      EXPECT_EQ(Count(0, 0, 199, 18, 0x00FF00) + Count(0, 0, 199, 18, 0x0000FF), 0) << c.text;
    }
    EXPECT_EQ(GlyphStarts(5, 0, 80, kBlack), std::vector<int>{c.wordAt}) << c.text;
  }
}

TEST_F(KVSFLPaintTest, ShortRowForms) {
  struct {
    std::string text;
    std::vector<int> glyphs;  // on row 5
    std::vector<std::pair<int, std::pair<int, int>>> lines;  // y, x from .. to
  } cases[] = {
      {"a</B>b</B>c", {2, 7}, {}},
      {"-----", {}, {{11, {4, 29}}}},
      {"  ====", {}, {{10, {14, 34}}, {12, {14, 34}}}},
      {"-a-", {2, 7, 12}, {}},
      {"one\r\ntwo", {2, 7, 12}, {}},
      {std::string("ab\0cd", 5), {2, 7}, {}},
  };
  for (const auto& c : cases) {
    list->Clear();
    list->AddItem(c.text, Variant(), 0, true);
    EXPECT_EQ(GlyphStarts(5, 0, 80, kBlack), c.glyphs) << c.text;
    for (const auto& [y, xs] : c.lines) {
      EXPECT_TRUE(Row(y, xs.first, xs.second, kBlack)) << c.text << " y " << y;
      EXPECT_NE(Pixel(xs.second + 1, y), kBlack) << c.text;
    }
  }
  // The bold end leaves the face off for what follows it.
  list->Clear();
  list->AddItem("a</B>b", Variant(), 0, true);
  EXPECT_FALSE(list->Surface().Font()->Bold());
}

TEST_F(KVSFLPaintTest, ColumnBarsSitAtTheBlanks) {
  struct {
    std::string text;
    bool closeTable;
    std::vector<int> bars;
  } cases[] = {
      {"a|b|c", false, {14, 24}},
      {"|a|b|", true, {4, 19, 24}},
      {"|a|b|", false, {9, 19, 29}},
  };
  for (const auto& c : cases) {
    list->Clear();
    list->CloseTable = c.closeTable;
    list->AddItem("x", Variant(), 0, false, true, nullptr, 2);
    list->AddItem(c.text, Variant(), 0, false, true, nullptr, 2);
    list->Refresh();
    std::vector<int> bars;
    for (int x = 0; x < 60; ++x)
      if (Column(x, 20 - 9, 20 + 18 + 9, kBlack)) bars.push_back(x);
    EXPECT_EQ(bars, c.bars) << c.text;
  }
}

TEST_F(KVSFLPaintTest, TallRowsUseMultiLineTextWithMnemonics) {
  list->Bildinhalt = 40;
  list->AddItem("one\r\ntwo", Variant(), 0, false, true);
  list->AddItem("&Ab", Variant(), 0, false, true);
  list->Refresh();
  // Written from the text start x 4, the second line one cell lower.
  EXPECT_EQ(GlyphStarts(5, 0, 80, kBlack), (std::vector<int>{4, 9, 14}));
  EXPECT_EQ(GlyphStarts(5 + 11, 0, 80, kBlack), (std::vector<int>{4, 9, 14}));
  // Row 1 (text top 42): "Ab" with A underlined at the baseline (cell row 9).
  EXPECT_EQ(GlyphStarts(42 + 4, 0, 80, kBlack), (std::vector<int>{4, 9}));
  EXPECT_TRUE(Row(42 + 9, 4, 8, kBlack));

  // A short row writes the ampersand.
  Place();
  list->Bildinhalt = 16;
  list->AddItem("&Ab");
  EXPECT_EQ(GlyphStarts(5, 0, 80, kBlack), (std::vector<int>{2, 7, 12}));
}

TEST_F(KVSFLPaintTest, FontScaleShrinksOnlyTheRowText) {
  list->SetSchriftart(1);
  list->FontScale = 1;
  list->AddItem("ab");
  // 6 points: 8-pixel cells, 4-pixel advance.
  EXPECT_EQ(GlyphStarts(4, 0, 40, kBlack), (std::vector<int>{2, 6}));
  EXPECT_EQ(list->Surface().Font()->Size(), 8);
}

TEST_F(KVSFLPaintTest, HeaderBarsRunThroughTheTable) {
  list->HeaderEnabled = true;
  list->HeaderText = "ab|cd";
  list->AddItem("x", Variant(), 0, false, true, nullptr, 2);
  list->AddItem("g", Variant(), 0, false, true, nullptr, 2, 0x00FF00);
  list->AddItem("x", Variant(), 0, false, true, nullptr, 2);
  list->AddItem("l", Variant(), 0, false, true, nullptr, 2, 0xF0F0F0);
  list->AddItem("x", Variant(), 0, false, true, nullptr, 2);
  list->Refresh();
  // hx = 4 - 2; the bar in the middle of the blank: 2 + 15 - 2.5 -> 14.
  const int sx = 14;
  EXPECT_TRUE(Column(sx, 0, 18 + 18, kBlack));           // header and row 0 (y 19 .. 36)
  EXPECT_EQ(Count(sx, 38, sx, 54, kBlack), 0);           // interrupted in the group row
  EXPECT_TRUE(Row(37, 0, 199, kBlack));                  // lines above and below the group row
  EXPECT_TRUE(Row(55, 0, 199, kBlack));
  EXPECT_TRUE(Column(sx, 55, 179, kBlack));              // down to the bottom edge
  EXPECT_TRUE(Row(73, 0, 199, kBlack));                  // the light row is boxed
  EXPECT_TRUE(Row(91, 0, 199, kBlack));
  EXPECT_EQ(Pixel(100, 80), 0xF0F0F0);
}

TEST_F(KVSFLPaintTest, HeaderBarsLeftOfTheNumberColumnAreSkipped) {
  list->Numerierung = true;
  list->HeaderEnabled = true;
  list->HeaderText = "ab|cd";
  list->SetHorizontalScroll(true);
  list->AddItem("x", Variant(), 0, false, true);
  list->HS2->SetValue(50);
  list->Refresh();
  EXPECT_EQ(Count(0, 0, 199, 17, kBlack), 0);
}

TEST_F(KVSFLPaintTest, AnEmptyListShowsItsHeader) {
  list->HeaderEnabled = true;
  list->HeaderText = "ab|cd";
  list->Refresh();
  EXPECT_EQ(GlyphStarts(5, 0, 80, kBlack), (std::vector<int>{2, 7, 14, 17, 22}));
  EXPECT_TRUE(Column(14, 0, 179, kBlack));
}

}  // namespace
}  // namespace kevor::test
