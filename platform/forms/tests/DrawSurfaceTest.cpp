/*
 * Tests a picture box's drawing surface: the persistent image against plain drawing, the Image
 * snapshot used as Picture, pixel rules for boxes and lines, draw modes, Print positions in twips,
 * system colours, PaintPicture stretching and AutoSize. Each test builds a blank 40×30 pixel box
 * with the fixture helper. `Point` reads the surface itself. `shown` reads what the window shows
 * once pending paints have run, so the two can differ when drawing is not persistent.
 */
#include "FormsFixture.h"

namespace formstest {
namespace {

class DrawTest : public FormsTest {
 protected:
  // Cls runs after the back colour is set, so every pixel a test has not drawn reads 0xFFFFFF. The
  // final DoEvents finishes the first paint before the test draws.
  std::shared_ptr<PictureBox> box(bool autoRedraw, int16_t scale = vbPixels) {
    auto b = host->Add<PictureBox>("Pic");
    b->SetBorderStyle(0);
    b->SetScaleMode(scale);
    b->SetBackColor(0xFFFFFF);
    b->SetPixelRect(RECT{0, 0, 40, 30});
    b->SetAutoRedraw(autoRedraw);
    b->Surface().Cls();
    win::DoEvents();
    return b;
  }
  // Repaints the box from scratch, as after being covered.
  static void repaint(PictureBox& b) {
    // TRUE has the background erased, and UpdateWindow then paints at once rather than waiting for
    // the message loop.
    win::InvalidateRect(b.hWnd(), nullptr, TRUE);
    win::UpdateWindow(b.hWnd());
  }
};

TEST_F(DrawTest, PersistentImageSurvivesRepaintsAndPlainDrawingDoesNot) {
  auto kept = box(true);
  kept->Surface().PSet(5, 5, 0x0000FF);
  EXPECT_EQ(kept->Surface().Point(5, 5), 0x0000FF);
  repaint(*kept);
  EXPECT_EQ(shown(kept->hWnd(), 5, 5), 0x0000FFu);

  // The kept box is removed before a second box is added under the same name.
  host->Remove(*kept);
  auto plain = box(false);
  int paints = 0;
  // This is connected after `box` has already pumped its first paint, so only the repaint below is
  // counted.
  plain->Paint.connectForSourceLife([&] { ++paints; });
  plain->Surface().PSet(5, 5, 0x0000FF);
  EXPECT_EQ(shown(plain->hWnd(), 5, 5), 0x0000FFu);
  repaint(*plain);
  // Plain drawing went only to the window, so erasing brings back the white background.
  EXPECT_EQ(shown(plain->hWnd(), 5, 5), 0xFFFFFFu) << "the background comes back";
  EXPECT_EQ(paints, 1) << "Paint is raised only without a persistent image";
}

TEST_F(DrawTest, ImageSnapshotBecomesTheBackgroundPicture) {
  auto b = box(true);
  // The filled box from (0,0) to (39,29) covers all 40×30 pixels.
  b->Surface().Line(0, 0, 39, 29, 0x00FF00, LineBox::BoxFilled);
  auto snapshot = b->Image();
  ASSERT_EQ(snapshot->Type(), pictures::PICTYPE_BITMAP);
  b->SetPicture(snapshot);
  // With AutoRedraw off, the repaint can only show the picture, not the persistent image.
  b->SetAutoRedraw(false);
  repaint(*b);
  EXPECT_EQ(shown(b->hWnd(), 20, 15), 0x00FF00u);
  b->Surface().PSet(1, 1, 0);
  // Cls turns the black pixel at (1,1) back into the picture's green.
  b->Surface().Cls();
  EXPECT_EQ(shown(b->hWnd(), 1, 1), 0x00FF00u) << "Cls clears to the picture";
}

TEST_F(DrawTest, BoxesIncludeBothCornersAndLinesFollowTheEndPointRule) {
  auto b = box(true);
  auto& s = b->Surface();
  // Both corners (2,2) and (6,5) are drawn and the inside is left alone.
  s.Line(2, 2, 6, 5, 0xFF0000, LineBox::Box);
  EXPECT_EQ(s.Point(2, 2), 0xFF0000);
  EXPECT_EQ(s.Point(6, 5), 0xFF0000);
  EXPECT_EQ(s.Point(4, 3), 0xFFFFFF) << "B leaves the inside";
  // The corners are given in reverse order. The fill still covers x 2..6 and y 8..10, so (7,10)
  // stays white.
  s.Line(6, 10, 2, 8, 0x00FF00, LineBox::BoxFilled);
  EXPECT_EQ(s.Point(4, 9), 0x00FF00);
  EXPECT_EQ(s.Point(6, 10), 0x00FF00);
  EXPECT_EQ(s.Point(7, 10), 0xFFFFFF);

  // Pixels x 0..9 are drawn and x 10 is left out, but CurrentX still ends at 10.
  s.Line(0, 20, 10, 20, 0);
  EXPECT_EQ(s.Point(9, 20), 0);
  EXPECT_EQ(s.Point(10, 20), 0xFFFFFF) << "last pixel excluded by default";
  EXPECT_EQ(s.CurrentX(), 10);
  s.SetLineEndPoint(gdi::EndPoint::Include);
  // This draws from the current position (10,20) to (10,25), and the end pixel is now drawn.
  s.LineTo(10, 25, 0);
  EXPECT_EQ(s.Point(10, 25), 0);
  EXPECT_EQ(s.Point(-1, 0), -1) << "outside the surface";
}

TEST_F(DrawTest, DrawModesCombineWithWhatIsThere) {
  auto b = box(true);
  auto& s = b->Surface();
  // R2_NOT ignores the pen and inverts the destination: white becomes black, and a second pass
  // makes it white again.
  s.SetDrawMode(gdi::R2_NOT);
  s.Line(0, 0, 5, 0);
  EXPECT_EQ(s.Point(2, 0), 0);
  s.Line(0, 0, 5, 0);
  EXPECT_EQ(s.Point(2, 0), 0xFFFFFF) << "inverting twice restores";
  // R2_MASKPEN ANDs the pen with the destination: 0x00FFFF & 0xFFFFFF gives 0x00FFFF.
  s.SetDrawMode(gdi::R2_MASKPEN);
  s.Line(0, 1, 5, 1, 0x00FFFF);
  EXPECT_EQ(s.Point(2, 1), 0x00FFFF);
}

TEST_F(DrawTest, PrintAdvancesTheCurrentPositionInScaleUnits) {
  // In twips each pixel is 15 units here, which is why the expected values are multiplied by 15.
  auto b = box(true, vbTwips);
  auto& s = b->Surface();
  // The 8.25 pt test face: 11-pixel lines, 5-pixel characters.
  EXPECT_EQ(s.TextHeight("Üy"), 11 * 15);
  EXPECT_EQ(s.TextHeight("a\r\nb"), 22 * 15);
  // The width is taken from the longest line, "abcd": 4 characters × 5 pixels = 20 pixels.
  EXPECT_EQ(s.TextWidth("abc\nabcd"), 20 * 15);
  s.SetForeColor(0xFF0000);
  s.SetCurrentX(30);
  s.SetCurrentY(15);
  // Printing without a newline moves only X: 2 characters × 5 pixels × 15 = 150 twips past 30.
  s.Print("ab", false);
  EXPECT_EQ(s.CurrentX(), 30 + 10 * 15);
  EXPECT_EQ(s.CurrentY(), 15);
  // The default newline sends X back to 0 and moves Y down one 11-pixel line (165 twips).
  s.Print("c");
  EXPECT_EQ(s.CurrentX(), 0);
  EXPECT_EQ(s.CurrentY(), 15 + 11 * 15);
  EXPECT_EQ(s.Point(2 * 15, 1 * 15), 0xFF0000) << "glyph box of 'a' at pixel (2, 1)";
  EXPECT_EQ(s.ScaleWidth(), 40 * 15);
}

TEST_F(DrawTest, SystemColoursResolveWhenDrawing) {
  auto b = box(true);
  b->SetBackColor(vbButtonFace);
  b->Surface().Cls();
  EXPECT_EQ(b->Surface().Point(1, 1), 0xC0C0C0);
  // The test expects this system colour value to draw as black.
  b->Surface().PSet(3, 3, 0x80000012);
  EXPECT_EQ(b->Surface().Point(3, 3), 0);
  // An ordinary RGB value is expected to come back from TranslateColor unchanged.
  EXPECT_EQ(TranslateColor(0x00C08080), 0x00C08080u);
}

TEST_F(DrawTest, PaintPictureStretchesWithARasterOperation) {
  auto b = box(true);
  auto pic = pictures::Picture::FromImage(pictures::Image(2, 2, pictures::Argb(0, 0, 255)));
  // A 2×2 image stretched to 8×4 pixels at (10,10) covers x 10..17 and y 10..13. So (17,13) is its
  // last pixel and (18,13) is background.
  b->Surface().PaintPicture(*pic, 10, 10, 8.0, 4.0);
  EXPECT_EQ(b->Surface().Point(17, 13), 0xFF0000);
  EXPECT_EQ(b->Surface().Point(18, 13), 0xFFFFFF);
  // SRCINVERT XORs the same image onto itself, leaving 0.
  b->Surface().PaintPicture(*pic, 10, 10, 8.0, 4.0, {}, {}, {}, {}, gdi::SRCINVERT);
  EXPECT_EQ(b->Surface().Point(12, 12), 0) << "source xor itself";
}

TEST_F(DrawTest, AutoSizeFollowsThePictureAndTheImageKeepsItsContent) {
  auto b = box(true);
  b->Surface().PSet(1, 1, 0);
  // AutoSize is switched on before the picture is set, so setting the picture resizes the box to
  // 60×50.
  b->SetAutoSize(true);
  b->SetPicture(pictures::Picture::FromImage(pictures::Image(60, 50, pictures::Argb(255, 0, 0))));
  EXPECT_EQ(b->ScaleWidth(), 60);
  EXPECT_EQ(b->ScaleHeight(), 50);
  EXPECT_EQ(b->Surface().Point(55, 45), 0x0000FF);
}

}  // namespace
}  // namespace formstest
