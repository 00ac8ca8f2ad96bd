// The pictures of the dialog frame and the message box icons, drawn by code
// once per process.
#include <cmath>

#include "controls/services/DialogFrame.h"
#include "platform/pictures/IconCodec.h"
#include "platform/pictures/Picture.h"

namespace kevor::DialogPictures {

namespace {

using pictures::Argb;
using pictures::Image;

constexpr uint32_t kClear = 0;

// Fills the half-open box [x0, x1) by [y0, y1), clipped to the image, so a shape may reach past
// the image's edges.
void FillRect(Image& img, int x0, int y0, int x1, int y1, uint32_t c) {
  for (int y = std::max(0, y0); y < std::min(img.height(), y1); ++y)
    for (int x = std::max(0, x0); x < std::min(img.width(), x1); ++x) img.set(x, y, c);
}

// Sets each pixel whose centre lies within r: with centre (16, 16) and r 15, pixel (1, 16) has its
// centre 14.5 away and is set, while pixel (0, 16) at 15.5 is not.
void FillDisc(Image& img, double cx, double cy, double r, uint32_t c) {
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= r) img.set(x, y, c);
}

// Rows of a glyph, '#' set; drawn `scale` times its size at (x, y).
void Glyph(Image& img, const char* const* rows, int count, int x, int y, int scale, uint32_t c) {
  // A row ends at its terminating zero, so rows may differ in length; each '#' becomes a square
  // `scale` pixels wide.
  for (int r = 0; r < count; ++r)
    for (int i = 0; rows[r][i]; ++i)
      if (rows[r][i] == '#') FillRect(img, x + i * scale, y + r * scale, x + (i + 1) * scale, y + (r + 1) * scale, c);
}

// Two crossing diagonals over [from, to), `thickness` pixels wide.
void Diagonals(Image& img, int from, int to, int thickness, uint32_t c) {
  // Row i gets one band starting at column i and a mirrored one ending at column from + to - 1 -
  // i: for from 9, to 23 and thickness 3, row 9 fills columns 9 to 11 and 20 to 22.
  for (int i = from; i < to; ++i) {
    const int back = from + to - 1 - i;
    FillRect(img, i, i, i + thickness, i + 1, c);
    FillRect(img, back - thickness + 1, i, back + 1, i + 1, c);
  }
}

forms::PictureRef Make(const Image& img) { return pictures::Picture::FromImage(img); }

Image StopIcon() {
  Image img(32, 32, kClear);
  // A disc of radius 14 over one of radius 15 leaves a one-pixel dark ring.
  FillDisc(img, 16, 16, 15, Argb(128, 0, 0));
  FillDisc(img, 16, 16, 14, Argb(220, 24, 24));
  Diagonals(img, 9, 23, 3, Argb(255, 255, 255));
  return img;
}

Image QuestionIcon() {
  static const char* const kMark[] = {".###.", "#...#", "....#", "...#.", "..#..", "..#..", ".....", "..#.."};
  Image img(32, 32, kClear);
  FillDisc(img, 16, 16, 15, Argb(0, 0, 128));
  FillDisc(img, 16, 16, 14, Argb(255, 255, 255));
  // The five-by-eight mark at twice its size covers columns 11 to 20 and rows 8 to 23.
  Glyph(img, kMark, 8, 11, 8, 2, Argb(0, 0, 192));
  return img;
}

Image WarningIcon() {
  Image img(32, 32, kClear);
  for (int y = 2; y < 30; ++y) {
    // The triangle widens by one pixel every two rows: half is 1 at row 2 (columns 15 and 16) and
    // 14 at row 29 (columns 2 to 29). The inner fill is one pixel narrower on each side and skips
    // rows 2, 3 and 29, leaving a dark outline.
    const int half = (y - 2) / 2 + 1;
    FillRect(img, 16 - half, y, 16 + half, y + 1, Argb(96, 64, 0));
    if (y > 3 && y < 29) FillRect(img, 17 - half, y, 15 + half, y + 1, Argb(255, 208, 0));
  }
  FillRect(img, 15, 10, 17, 21, Argb(0, 0, 0));
  FillRect(img, 15, 23, 17, 25, Argb(0, 0, 0));
  return img;
}

Image InformationIcon() {
  Image img(32, 32, kClear);
  FillDisc(img, 16, 16, 15, Argb(0, 0, 128));
  FillDisc(img, 16, 16, 14, Argb(255, 255, 255));
  FillRect(img, 14, 7, 18, 11, Argb(0, 0, 192));
  FillRect(img, 14, 13, 18, 25, Argb(0, 0, 192));
  FillRect(img, 12, 23, 20, 25, Argb(0, 0, 192));
  return img;
}

// A hand pointing up and to the left, its hot spot at the finger tip.
pictures::IconSet HandCursor() {
  static const char* const kHand[] = {
      "....##..........", "...#oo#.........", "...#oo#.........", "...#oo#.........", "...#oo###.......",
      "...#oo#oo###....", "...#oo#oo#oo##..", "##.#oo#oo#oo#o#.", "#o##oooooooo#o#.", "#oo#ooooooooooo#",
      ".#oooooooooooo#.", ".#oooooooooooo#.", "..#ooooooooooo#.", "..#oooooooooo#..", "...#ooooooooo#..",
      "...#ooooooooo#..", "....#########...",
  };
  // '#' becomes black, 'o' white, and any other character leaves the pixel clear.
  Image img(32, 32, kClear);
  for (int y = 0; y < 17; ++y)
    for (int x = 0; kHand[y][x]; ++x) {
      if (kHand[y][x] == '#') img.set(x, y, Argb(0, 0, 0));
      else if (kHand[y][x] == 'o') img.set(x, y, Argb(255, 255, 255));
    }
  pictures::IconSet set;
  set.cursor = true;
  set.images.push_back(pictures::IconImage{std::move(img), 32, win32::POINT{5, 0}});
  return set;
}

}  // namespace

forms::PictureRef CaptionBar() {
  // Drawn on the first call and shared after that.
  static const forms::PictureRef pic = [] {
    Image img(640, 25, kClear);
    for (int y = 0; y < 25; ++y) {
      // t runs from 0 at the top row to 1 at row 24, so red goes from 240 to 168 and is 204 at row
      // 12; the last row is then drawn over with a darker line.
      const double t = y / 24.0;
      const auto mix = [t](int a, int b) { return static_cast<uint8_t>(std::lround(a + (b - a) * t)); };
      FillRect(img, 0, y, 640, y + 1, Argb(mix(240, 168), mix(242, 184), mix(250, 222)));
    }
    FillRect(img, 0, 24, 640, 25, Argb(96, 112, 160));
    return Make(img);
  }();
  return pic;
}

forms::PictureRef CloseSymbol() {
  static const forms::PictureRef pic = [] {
    Image img(13, 13, Argb(224, 224, 224));
    Diagonals(img, 2, 11, 2, Argb(0, 0, 0));
    return Make(img);
  }();
  return pic;
}

forms::PictureRef ClosePointer() {
  static const forms::PictureRef pic = pictures::Picture::FromIcon(HandCursor());
  return pic;
}

forms::PictureRef Icon(int style) {
  // All four icons are drawn on the first call of any style; any other style gives null.
  static const forms::PictureRef stop = Make(StopIcon()), question = Make(QuestionIcon()),
                                 warning = Make(WarningIcon()), information = Make(InformationIcon());
  switch (style) {
    case 16: return stop;
    case 36: return question;
    case 48: return warning;
    case 64: return information;
    default: return nullptr;
  }
}

}  // namespace kevor::DialogPictures
