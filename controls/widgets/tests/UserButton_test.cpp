/*
 * Checks the tile button widget on a 99 x 75 tile at (20, 20): how a picture is clamped and
 * centred in its cell, the selection colour, which properties count as changed, where the caption
 * sits, and what presses report. Solid turns a COLORREF into a one-colour picture by splitting it
 * into red, green and blue bytes. Pixel checks go through the tile's own window surface.
 */
#include "controls/widgets/UserButton.h"

#include <algorithm>

#include "WidgetFixture.h"

namespace kevor::widgets::test {
namespace {

using D = UserButton::DispId;

forms::PictureRef Solid(int w, int h, COLORREF c) {
  pictures::Image img(w, h, pictures::Argb(win32::GetRValue(c), win32::GetGValue(c), win32::GetBValue(c)));
  return pictures::Picture::FromImage(img);
}

class TileTest : public WidgetTest {
 protected:
  UserButton& tile() { return place(std::make_shared<UserButton>(), 20, 20, 99, 75); }
  HWND surface() const { return ext->hWnd(); }
};

// Each side is clamped to 60 on its own inside the cell at (19, 2), then centred. For 40 x 30 the
// left is 19 + (60 - 40) / 2 = 29 and the top is 2 + (60 - 30) / 2 = 17. For 100 x 50 the width is
// cut to 60 and the top is 2 + 5 = 7. Stretch is set only when a side was cut.
TEST_F(TileTest, PictureSidesAreClampedSeparatelyAndCentredInTheCell) {
  UserButton& t = tile();
  struct {
    int w, h;
    win32::RECT box;
    bool stretch;
  } cases[] = {
      {40, 30, {29, 17, 69, 47}, false},
      {100, 50, {19, 7, 79, 57}, true},
      {50, 100, {24, 2, 74, 62}, true},
      {200, 200, {19, 2, 79, 62}, true},
  };
  for (const auto& c : cases) {
    t.putId(D::Picture, Variant(automation::ObjectRef(Solid(c.w, c.h, RGB(0, 0, 200)))));
    EXPECT_EQ(t.Picture1()->PixelRect(), c.box) << c.w << "x" << c.h;
    EXPECT_EQ(t.Picture1()->Stretch(), c.stretch) << c.w << "x" << c.h;
    EXPECT_EQ(pixel(surface(), c.box.left, c.box.top), RGB(0, 0, 200)) << c.w << "x" << c.h;
    EXPECT_EQ(pixel(surface(), c.box.right - 1, c.box.bottom - 1), RGB(0, 0, 200)) << c.w << "x" << c.h;
    // The pixel just right of the box is the white tile background, which proves the picture ends
    // there.
    EXPECT_EQ(pixel(surface(), c.box.right, c.box.top), RGB(255, 255, 255)) << c.w << "x" << c.h;
  }
}

TEST_F(TileTest, SelectionColoursAndStoredValues) {
  UserButton& t = tile();
  EXPECT_EQ(pixel(surface(), 2, 70), RGB(255, 255, 255));
  EXPECT_FALSE(t.getId(D::Selected).toBool());
  t.putId(D::Selected, Variant::boolean(true));
  // Selecting paints the light blue B0B0FF. BackColor reads 0xFFB0B0, the same colour in COLORREF
  // byte order, and Selected reads -1 as the boolean true.
  EXPECT_EQ(pixel(surface(), 2, 70), RGB(0xB0, 0xB0, 0xFF));
  EXPECT_EQ(t.getId(D::BackColor).toI4(), 0xFFB0B0);
  EXPECT_EQ(t.getId(D::Selected).toI2(), -1);
  t.putId(D::Selected, Variant(int16_t(0)));
  EXPECT_EQ(pixel(surface(), 2, 70), RGB(255, 255, 255));
  EXPECT_TRUE(t.ChangedProperties().empty());  // Selected notifies nobody

  t.putId(D::BorderStyle, Variant(int16_t(1)));
  EXPECT_EQ(t.getId(D::BorderStyle).toI2(), 1);
  // BorderStyle is stored and counts as changed, but it draws no border.
  EXPECT_EQ(pixel(surface(), 0, 0), RGB(255, 255, 255));  // no border appears
  t.putId(D::ForeColor, Variant(int32_t(0x0000FF)));
  t.putId(D::Caption, Variant("Stuhl"));
  EXPECT_EQ(t.ChangedProperties(), std::vector<std::string>({"BorderStyle", "ForeColor", "Caption"}));
  EXPECT_EQ(t.CaptionLabel()->ToolTipText(), "Stuhl");
}

TEST_F(TileTest, CaptionStaysCentredOnItsDesignBox) {
  UserButton& t = tile();
  // The test face at 6.75 points is 9 pixels high and 4 wide per character.
  t.putId(D::Caption, Variant("ab"));
  const win32::RECT r = t.CaptionLabel()->PixelRect();
  EXPECT_EQ(r.width(), 8);
  // "ab" is 2 x 4 = 8 pixels wide. Centred on the design box that starts at 32 and is 37 wide, it
  // gives 32 + 14.5 = 46.5, which lands on 46.
  EXPECT_EQ(r.left, 46);  // 32 + (37 - 8) / 2 = 46.5, to even
  EXPECT_EQ(r.top, 61);
}

TEST_F(TileTest, PressesReportTheirPlaceAndDoubleClicksDependOnWhere) {
  UserButton& t = tile();
  t.putId(D::Caption, Variant("Tisch"));
  t.putId(D::Picture, Variant(automation::ObjectRef(Solid(40, 30, RGB(0, 0, 200)))));
  const win32::RECT cap = t.CaptionLabel()->PixelRect();

  events.clear();
  press(surface(), cap.left + 3, cap.top + 2);
  EXPECT_EQ(t.Pressed(), 1);
  release(surface(), cap.left + 3, cap.top + 2);
  EXPECT_EQ(t.Pressed(), 0);
  // Over the caption the coordinates are the caption's own.
  EXPECT_EQ(events, std::vector<std::string>({"MouseDown:1,0,3,2", "MouseUp:1,0,3,2", "Click"}));

  // The clock is moved on so that earlier presses cannot pair with the next ones.
  win::AdvanceTime(std::chrono::milliseconds(1000));
  events.clear();
  for (int i = 0; i < 2; ++i) {
    press(surface(), cap.left + 1, cap.top + 1);
    release(surface(), cap.left + 1, cap.top + 1);
  }
  // Two quick clicks over the caption raise one Click and no DblClick; over the picture the same
  // pair raises a DblClick.
  EXPECT_EQ(std::count(events.begin(), events.end(), "DblClick"), 0);
  EXPECT_EQ(std::count(events.begin(), events.end(), "Click"), 1);
  EXPECT_EQ(events.front(), "MouseDown:1,0,1,1");

  // Over the picture: tile coordinates and a double click.
  win::AdvanceTime(std::chrono::milliseconds(1000));
  events.clear();
  for (int i = 0; i < 2; ++i) {
    press(surface(), 35, 20);
    release(surface(), 35, 20);
  }
  EXPECT_EQ(events.front(), "MouseDown:1,0,35,20");
  EXPECT_EQ(std::count(events.begin(), events.end(), "DblClick"), 1);

  press(surface(), 5, 5, win::MouseButton::Right);
  // Reset clears the pressed state left by the right-button press, which has no release.
  t.callId(D::Reset);
  EXPECT_EQ(t.Pressed(), 0);
}

}  // namespace
}  // namespace kevor::widgets::test
