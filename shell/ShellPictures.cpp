/*
 * Draws the shell's pictures in code, pixel by pixel, and caches each in a function-local static,
 * so it is built on the first call and shared afterwards. Paint is the common builder, and
 * Gradient and Button build on it. PerRow caches a colour that depends only on y while Paint walks
 * each row. NaviPicture keeps its own lazily filled table of seven pictures.
 */
#include "shell/ShellPictures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/pictures/IconCodec.h"
#include "platform/pictures/Picture.h"

namespace zimview::ShellPictures {

namespace {

using pictures::Argb;
using pictures::Image;

// An image painted by `draw(x, y)` for every pixel.
template <class F>
forms::PictureRef Paint(int w, int h, F draw) {
  // Rows form the outer loop and columns the inner one; PerRow relies on this order, because it
  // recomputes only when y changes.
  Image img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.set(x, y, draw(x, y));
  return pictures::Picture::FromImage(img);
}

// Linear blend rounded to the nearest integer: Mix(64, 176, 0.5) = 64 + 56 = 120.
uint8_t Mix(int a, int b, double t) { return static_cast<uint8_t>(std::lround(a + (b - a) * t)); }

// A colour that depends on the row alone, worked out once a row.
template <class F>
class PerRow {
 public:
  explicit PerRow(F colour) : colour_(std::move(colour)) {}
  // row_ starts at -1, so the first call always computes. Later calls return the cached value
  // while y stays the same.
  uint32_t operator()(int y) {
    if (y != row_) {
      row_ = y;
      value_ = colour_(y);
    }
    return value_;
  }

 private:
  F colour_;
  int row_ = -1;
  uint32_t value_ = 0;
};

// Vertical gradient between two colours.
forms::PictureRef Gradient(int w, int h, uint32_t top, uint32_t bottom) {
  PerRow colour([&](int y) {
    // t runs from 0 on the top row to 1 on the bottom row; for h = 26, row 13 gives t = 13/25 =
    // 0.52. A one-row image uses the top colour alone, which avoids dividing by zero.
    const double t = h > 1 ? static_cast<double>(y) / (h - 1) : 0;
    // Blends the 8-bit channels at bit offsets 16, 8 and 0 separately.
    return Argb(Mix((top >> 16) & 0xFF, (bottom >> 16) & 0xFF, t), Mix((top >> 8) & 0xFF, (bottom >> 8) & 0xFF, t),
                Mix(top & 0xFF, bottom & 0xFF, t));
  });
  return Paint(w, h, [&](int, int y) { return colour(y); });
}

// A framed square button face with a symbol of '#' rows in its middle.
forms::PictureRef Button(int size, const char* const* rows, int count) {
  // The symbol's width comes from the first row, and every row is read as that wide. The symbol is
  // centred: for size 22, a width of 10 gives ox = 6, and 10 rows give oy = 6.
  const int w = static_cast<int>(std::strlen(rows[0])), ox = (size - w) / 2, oy = (size - count) / 2;
  return Paint(size, size, [&](int x, int y) {
    // The frame checks come first, so a symbol pixel on an edge is covered by the light top-left
    // or dark bottom-right border.
    if (x == 0 || y == 0) return Argb(240, 224, 224);
    if (x == size - 1 || y == size - 1) return Argb(96, 64, 64);
    const int gx = x - ox, gy = y - oy;
    // A pixel takes the symbol colour only inside the symbol's bounds and only where its row has
    // '#'.
    if (gx >= 0 && gy >= 0 && gx < w && gy < count && rows[gy][gx] == '#') return Argb(255, 255, 255);
    return Argb(176, 112, 112);
  });
}

}  // namespace

forms::PictureRef TitleStrip() {
  static const auto pic = Gradient(450, 26, Argb(112, 64, 64), Argb(192, 128, 128));
  return pic;
}

forms::PictureRef BarIcon() {
  // A small house: roof and walls.
  static const auto pic = Paint(16, 16, [](int x, int y) {
    // The roof is a triangle about centre column 7.5 that widens by one pixel each side per row:
    // row 0 covers x 7–8, and row 3 covers x 4–11.
    const bool roof = y < 8 && std::abs(x - 7.5) <= y + 0.5;
    const bool walls = y >= 8 && y < 15 && x >= 3 && x <= 12;
    // The door is tested first so it paints over the walls; the roof stops at y < 8, so it never
    // meets the walls.
    const bool door = y >= 11 && x >= 7 && x <= 8;
    if (door) return Argb(96, 48, 32);
    if (roof) return Argb(200, 48, 32);
    if (walls) return Argb(248, 240, 224);
    return Argb(0x80, 0x80, 0xC0);
  });
  return pic;
}

forms::PictureRef HandCursor() {
  static const forms::PictureRef pic = [] {
    // Index finger up, hot spot at its tip.
    static const char* const kRows[] = {
        "    XX          ", "   X..X         ", "   X..X         ", "   X..X         ", "   X..XXX       ",
        "   X..X..XXX    ", "   X..X..X..XX  ", "XX X..X..X..X.X ", "X.XX........X.X ", "X..X..........X ",
        " X...........X  ", " X...........X  ", "  X..........X  ", "  X.........X   ", "   X........X   ",
        "   XXXXXXXXXX   ",
    };
    // A 32×32 image filled with 0; the rows draw only in its top-left 16×16, with 'X' black, '.'
    // white, and spaces left at the fill value.
    Image img(32, 32, 0);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; kRows[y][x]; ++x)
        if (kRows[y][x] != ' ') img.set(x, y, kRows[y][x] == 'X' ? Argb(0, 0, 0) : Argb(255, 255, 255));
    pictures::IconSet set;
    set.cursor = true;
    // The cursor image is given at size 32 with its hot spot at x 5, y 0.
    set.images.push_back(pictures::IconImage{std::move(img), 32, win32::POINT{5, 0}});
    return pictures::Picture::FromIcon(std::move(set));
  }();
  return pic;
}

forms::PictureRef MinimiseButton() {
  // Two full rows become rows 6 and 7 of an 8-row symbol. Button centres the symbol with oy = (22
  // - 8) / 2 = 7, so the bar lands on y 13 and 14, with ox = 6.
  static const char* const kRows[] = {"##########", "##########"};
  static const auto pic = [] {
    // The bar sits low in the button.
    static const char* const rows[] = {"          ", "          ", "          ", "          ", "          ",
                                       "          ", kRows[0],     kRows[1]};
    return Button(22, rows, 8);
  }();
  return pic;
}

forms::PictureRef CloseButton() {
  static const char* const kRows[] = {"##      ##", "###    ###", " ###  ### ", "  ######  ", "   ####   ",
                                      "   ####   ", "  ######  ", " ###  ### ", "###    ###", "##      ##"};
  // Ten rows of width 10, so the cross sits at offset 6 on both axes of the 22-pixel face.
  static const auto pic = Button(22, kRows, 10);
  return pic;
}

forms::PictureRef StartPicture() {
  // A house front under a sky, as the start picture in the empty frame.
  static const auto pic = [] {
    // Ground below 210, sky above.
    PerRow back([](int y) {
      // The ground blends over 30 rows from y 210; at y 225, t = 0.5 gives (72, 136, 64).
      if (y >= 210) return Argb(Mix(96, 48, (y - 210) / 30.0), Mix(160, 112, (y - 210) / 30.0), 64);
      // The sky blends from the top row to y 210 by y / 210.
      return Argb(Mix(64, 176, y / 210.0), Mix(96, 208, y / 210.0), Mix(192, 248, y / 210.0));
    });
    return Paint(360, 240, [&](int x, int y) {
      const double cx = 180;
      // The roof is a triangle from y 50 that widens by 1.6 pixels per row on each side of x 180;
      // at y 100 it spans 100 to 260.
      const bool roof = y >= 50 && y < 120 && std::abs(x - cx) <= (y - 50) * 1.6;
      const bool wall = y >= 120 && y < 210 && x >= 80 && x < 280;
      const bool window = ((x >= 105 && x < 145) || (x >= 215 && x < 255)) && y >= 140 && y < 175;
      const bool door = x >= 163 && x < 197 && y >= 150 && y < 210;
      // Test order decides overlaps: ground first, then window and door over the wall, wall over
      // roof, and sky everywhere else.
      if (y >= 210) return back(y);
      if (window) return Argb(160, 200, 240);
      if (door) return Argb(112, 64, 40);
      if (wall) return Argb(244, 236, 220);
      if (roof) return Argb(176, 56, 40);
      return back(y);
    });
  }();
  return pic;
}

forms::PictureRef LanguageHeading() {
  static const auto pic = Gradient(285, 25, Argb(240, 236, 236), Argb(200, 184, 184));
  return pic;
}

forms::PictureRef GermanFlag() {
  static const auto pic = Paint(18, 12, [](int, int y) {
    // Three horizontal bands of 4 rows each.
    return y < 4 ? Argb(0, 0, 0) : y < 8 ? Argb(221, 0, 0) : Argb(255, 206, 0);
  });
  return pic;
}

forms::PictureRef EnglishFlag() {
  static const auto pic = Paint(18, 12, [](int x, int y) {
    // Bars cross at the centre (8.5, 5.5), with a red core within 1.6 and a white edge within 2.8.
    // The diagonals are scaled by 12/18 to follow the flag's aspect.
    const bool cross = std::abs(x - 8.5) < 1.6 || std::abs(y - 5.5) < 1.6;
    const bool white = std::abs(x - 8.5) < 2.8 || std::abs(y - 5.5) < 2.8;
    const bool diagonal = std::abs(x * 12.0 / 18 - y) < 1.2 || std::abs((17 - x) * 12.0 / 18 - y) < 1.2;
    if (cross) return Argb(200, 16, 46);
    if (white || diagonal) return Argb(255, 255, 255);
    return Argb(1, 33, 105);
  });
  return pic;
}

forms::PictureRef ContinueUp() {
  static const auto pic = Gradient(100, 25, Argb(232, 224, 224), Argb(200, 184, 184));
  return pic;
}

forms::PictureRef ContinueOver() {
  static const auto pic = Gradient(100, 25, Argb(255, 248, 248), Argb(224, 200, 200));
  return pic;
}

forms::PictureRef CloseSymbol() {
  static const auto pic = Paint(13, 13, [](int x, int y) {
    // A stroke pixel lies on or one pixel off either diagonal (x = y or x + y = 12), limited to
    // columns 2 to 10.
    const bool stroke = (x >= 2 && x <= 10) && (std::abs(x - y) <= 0 || std::abs(x + y - 12) <= 0 ||
                                                 std::abs(x - y) == 1 || std::abs(x + y - 12) == 1);
    return stroke ? Argb(0, 0, 0) : Argb(224, 224, 224);
  });
  return pic;
}

forms::PictureRef NaviPicture(int index) {
  // Back, forward, refresh, stop, home, 3D view; 6 a flat "back" strip.
  static const char* const kSymbols[6][10] = {
      {"    #     ", "   ##     ", "  ###     ", " #########", "##########", " #########", "  ###     ", "   ##     ",
       "    #     ", "          "},
      {"     #    ", "     ##   ", "     ###  ", "######### ", "##########", "######### ", "     ###  ", "     ##   ",
       "     #    ", "          "},
      {"   ####   ", "  #    # #", " #      ##", " #     ###", " #        ", " #       #", " #      # ", "  #    #  ",
       "   ####   ", "          "},
      {"##      ##", " ##    ## ", "  ##  ##  ", "   ####   ", "    ##    ", "   ####   ", "  ##  ##  ", " ##    ## ",
       "##      ##", "          "},
      {"    ##    ", "   ####   ", "  ######  ", " ######## ", "##########", "  ######  ", "  ##  ##  ", "  ##  ##  ",
       "  ##  ##  ", "          "},
      {"   ####   ", "  #   ##  ", " ####### #", " #     # #", " #  3D # #", " #     # #", " #     ## ", " ####### ",
       "          ", "          "},
  };
  // Each entry is filled on its first request. An index outside 0 to 6 returns null without
  // touching the table.
  static forms::PictureRef pics[7];
  if (index < 0 || index > 6) return nullptr;
  if (!pics[index]) {
    if (index == 6) {
      // Index 6 is a 64×12 gradient strip rather than a symbol.
      pics[6] = Gradient(64, 12, Argb(200, 160, 160), Argb(176, 112, 112));
    } else {
      const auto& rows = kSymbols[index];
      pics[index] = Paint(20, 20, [&](int x, int y) {
        // The symbol sits at offset 5 in the 20-pixel square. The strlen check keeps shorter rows,
        // such as the 9-character one in the last symbol, from being read past their end.
        const int gx = (x - 5), gy = (y - 5);
        if (gx >= 0 && gy >= 0 && gx < 10 && gy < 10 && gx < static_cast<int>(std::strlen(rows[gy])) &&
            rows[gy][gx] == '#')
          return Argb(255, 255, 255);
        // A one-pixel border on all four sides; the symbol region (5 to 14) never reaches it.
        if (x == 0 || y == 0 || x == 19 || y == 19) return Argb(144, 96, 96);
        return Argb(176, 112, 112);
      });
    }
  }
  return pics[index];
}

}  // namespace zimview::ShellPictures
