/*
 * Checks the status bar widget at the host's pixels: where the icon and label sit, how the label
 * is centred and wrapped, the background strip and bevel, icon stretching, and what survives a
 * property-bag round trip. Each test places one bar at (0, 400) through the fixture, changes
 * properties with putId and then reads back window rectangles or drawn pixels. Layout numbers come
 * from a 32-pixel icon and the test face, which is 11 pixels a line and 5 a character.
 */
#include "controls/widgets/KVStateBar.h"

#include "WidgetFixture.h"
#include "controls/widgets/WidgetResources.h"
#include "platform/pictures/PictureFiles.h"

namespace kevor::widgets::test {
namespace {

using D = KVStateBar::DispId;

// The bar's label uses the ambient font: the test face, 11 pixels a line and
// 5 pixels a character.
class StateBarTest : public WidgetTest {
 protected:
  KVStateBar& bar(int w = 600, int h = 47, const automation::PropertyBag* bag = nullptr) {
    return place(std::make_shared<KVStateBar>(), 0, 400, w, h, bag);
  }
  win32::RECT label(KVStateBar& b) const { return b.Text()->PixelRect(); }
};

TEST_F(StateBarTest, IconAndTextAreLaidOutAndCentredInHeight) {
  KVStateBar& b = bar();
  // The 32-pixel icon sits 3 from the left at top (47 - 32) / 2 = 7.5, which lands on 8. The label
  // starts at 3 + 32 + 3 = 38 and is 600 - 38 - 3 = 559 wide. One line gives top (47 - 11) / 2 =
  // 18, two lines give (47 - 22) / 2 = 12.5, which becomes 12.
  EXPECT_EQ(b.Icon()->PixelRect(), (win32::RECT{3, 8, 35, 40}));  // top 7.5
  b.putId(D::Caption, Variant("Bitte etwas Geduld..."));
  EXPECT_EQ(label(b).left, 38);
  EXPECT_EQ(label(b).width(), 559);
  EXPECT_EQ(label(b).height(), 11);
  EXPECT_EQ(label(b).top, 18);
  b.putId(D::Caption, Variant("Projekt wird gelesen\r\n12 %"));
  EXPECT_EQ(label(b).height(), 22);
  EXPECT_EQ(label(b).top, 12);  // taller text starts higher (12.5 to even)
}

TEST_F(StateBarTest, LongTextWrapsAtWordsAndOverflowsALowBarEvenly) {
  // "Bitte etwas Geduld" breaks after "etwas" into two 11-pixel lines. The top is (20 - 22) / 2 =
  // -1, so the text overflows the low bar by one pixel above and one below.
  KVStateBar& b = bar(100, 20);  // label 100 - 38 - 3 = 59 wide: 11 characters a line
  b.putId(D::Caption, Variant("Bitte etwas Geduld"));
  EXPECT_EQ(label(b).height(), 22);
  EXPECT_EQ(label(b).top, -1);
}

TEST_F(StateBarTest, CentredTextStandsInTheMiddleOfTheLabelBox) {
  KVStateBar& b = bar();
  b.putId(D::ForeColor, Variant(int32_t(0x0000FF)));
  b.putId(D::Caption, Variant("AB"));
  // Alignment 2 centres the text. "AB" is 10 pixels wide, so its first red pixel should be near 38
  // + (559 - 10) / 2 = 312, and not at the left-aligned position of 39.
  b.putId(D::Alignment, Variant(int16_t(2)));
  const HWND h = ext->hWnd();
  // Row top + 1 is used because it lies inside the glyphs.
  const int y = label(b).top + 1;
  EXPECT_NE(pixel(h, 39, y), RGB(255, 0, 0));
  int first = -1;
  for (int x = 38; x < 597 && first < 0; ++x)
    if (pixel(h, x, y) == RGB(255, 0, 0)) first = x;
  EXPECT_NEAR(first, 38 + (559 - 10) / 2, 1);
}

TEST_F(StateBarTest, BackgroundStripBevelAndStretchedIcon) {
  KVStateBar& b = bar(425, 37);
  const HWND h = ext->hWnd();
  // The patterned strip covers only 157 by 30 pixels; the rest stays button grey. The bevel is
  // white on the top row and left column, and grey on the bottom row 36 and right column 424.
  EXPECT_EQ(pixel(h, 200, 20), RGB(192, 192, 192));  // beyond the 157-pixel strip
  EXPECT_EQ(pixel(h, 100, 33), RGB(192, 192, 192));  // below its 30 rows
  EXPECT_NE(pixel(h, 100, 20), RGB(192, 192, 192));
  EXPECT_EQ(pixel(h, 100, 0), RGB(255, 255, 255));
  EXPECT_EQ(pixel(h, 0, 20), RGB(255, 255, 255));
  EXPECT_EQ(pixel(h, 100, 36), RGB(128, 128, 128));
  EXPECT_EQ(pixel(h, 424, 20), RGB(128, 128, 128));

  pictures::IconSet set;
  pictures::Image small(16, 16, pictures::Argb(0, 160, 0));
  // A 16-pixel image declared as 32 wide must still fill the 32-pixel icon box, so its
  // bottom-right pixel is green.
  set.images.push_back({small, 32, {}});
  b.putId(D::Picture, Variant(automation::ObjectRef(pictures::Picture::FromIcon(std::move(set)))));
  EXPECT_EQ(b.Icon()->PixelRect().width(), 32);
  const win32::RECT icon = b.Icon()->PixelRect();
  EXPECT_EQ(pixel(h, icon.right - 1, icon.bottom - 1), RGB(0, 160, 0));
}

TEST_F(StateBarTest, NewBarAndBagRoundTrip) {
  KVStateBar& b = bar();
  // A new bar carries the hourglass picture, an empty caption and white text.
  ASSERT_TRUE(b.getId(D::Picture).toObject());  // the hourglass
  EXPECT_EQ(b.getId(D::Caption).toString(), "");
  EXPECT_EQ(b.getId(D::ForeColor).toI4(), 0xFFFFFF);

  b.putId(D::ForeColor, Variant(int32_t(0)));
  b.putId(D::Caption, Variant("Bitte etwas Geduld..."));
  b.putId(D::Alignment, Variant(int16_t(1)));
  // ChangedProperties lists the properties in the order they were set.
  EXPECT_EQ(b.ChangedProperties(), std::vector<std::string>({"ForeColor", "Caption", "Alignment"}));
  const automation::PropertyBag saved = ext->SaveProperties();
  EXPECT_EQ(saved.ReadProperty("ForeColor").toI4(), 0);
  unplace();

  KVStateBar& again = bar(600, 47, &saved);
  EXPECT_EQ(again.getId(D::ForeColor).toI4(), 0);
  EXPECT_EQ(again.getId(D::Caption).toString(), "Bitte etwas Geduld...");
  EXPECT_EQ(again.getId(D::Alignment).toI2(), 1);
  EXPECT_TRUE(again.getId(D::Picture).toObject());  // the saved hourglass
  unplace();

  // Saved values without a picture: the default, no icon.
  automation::PropertyBag noPicture;
  noPicture.WriteProperty("Caption", Variant("x"));
  KVStateBar& bare = bar(600, 47, &noPicture);
  EXPECT_FALSE(bare.getId(D::Picture).toObject());
}

}  // namespace
}  // namespace kevor::widgets::test
