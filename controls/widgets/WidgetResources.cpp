/*
 * Draws each widget picture in code, into an indexed or a true-colour image. Each is then encoded
 * as a placeable metafile wrapping one packed bitmap, a 24-bit bitmap file, a cursor or an icon
 * file. All randomness comes from a seeded xorshift generator, so each picture always has the same
 * bytes. The public accessors build their picture on the first call into a function-local static
 * and hand out a reference to it.
 */
#include "controls/widgets/WidgetResources.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "controls/widgets/ResourceFormats.h"
#include "controls/widgets/WidgetMath.h"
#include "platform/pictures/BmpCodec.h"
#include "platform/pictures/Image.h"

namespace kevor::widgets::resources {

namespace {

using win32::RGB;

// A small deterministic generator: the pictures come out the same in every
// build and run.
class Noise {
 public:
  // Xorshift stays at zero forever from a zero state, so a zero seed becomes 1.
  explicit Noise(uint32_t seed) : s_(seed ? seed : 1) {}
  // 32-bit xorshift with shifts 13, 17 and 5; signedUnit maps next() % 2001 onto -1 .. 1 in steps
  // of 0.001.
  uint32_t next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return s_;
  }
  // -1 .. 1
  double signedUnit() { return static_cast<double>(next() % 2001) / 1000.0 - 1.0; }

 private:
  uint32_t s_;
};

uint32_t Rgb(int r, int g, int b) {  // palette entries are 0x00RRGGBB
  return (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
}

// Light blue-grey brushed metal: streaks run along the rows, each row a shade
// of its own with a slow drift across it.
IndexedImage BrushedMetal(int width, int height, uint32_t seed) {
  std::vector<uint32_t> palette(256);
  // 256 shades from (144, 155, 176) at index 0 to (232, 239, 252) at 255, so the index works as
  // brightness.
  for (int i = 0; i < 256; ++i) palette[i] = Rgb(144 + i * 88 / 255, 155 + i * 84 / 255, 176 + i * 76 / 255);
  IndexedImage img(width, height, palette);
  Noise n(seed);
  double rowShade = 0;
  for (int y = 0; y < height; ++y) {
    // Both sums are low-pass filters of the noise: rowShade stays within ±40 and drift within ±30,
    // so indices fall between about 80 and 220 around 150.
    rowShade = 0.6 * rowShade + 0.4 * n.signedUnit() * 40;
    double drift = 0;
    for (int x = 0; x < width; ++x) {
      drift = 0.9 * drift + 0.1 * n.signedUnit() * 30;
      const int v = static_cast<int>(std::lround(150 + rowShade + drift));
      img.at(x, y) = static_cast<uint8_t>(std::clamp(v, 0, 255));
    }
  }
  return img;
}

std::vector<uint8_t> MetalMetafile(int16_t width, int16_t height, uint32_t seed) {
  // Width and height serve as both bitmap pixels and metafile units.
  return PlaceableMetafileWithDib(width, height, PackedDib(BrushedMetal(width, height, seed), 8));
}

// Halves go to even: 0.5 gives Nearest(127.5) = 128.
uint8_t Channel(double v) { return static_cast<uint8_t>(std::clamp(Nearest(v * 255), 0, 255)); }

win32::COLORREF Hue(double degrees) {
  // Six 60-degree sectors; negative angles count as 0 and 360 wraps to 0. For 90 degrees, h = 1.5,
  // sector 1 and f = 0.5, giving RGB(128, 255, 0).
  const double h = std::fmod(std::max(degrees, 0.0), 360.0) / 60.0;
  const int sector = static_cast<int>(h);
  const double f = h - sector;
  double r = 0, g = 0, b = 0;
  switch (sector) {
    case 0: r = 1, g = f; break;
    case 1: r = 1 - f, g = 1; break;
    case 2: g = 1, b = f; break;
    case 3: g = 1 - f, b = 1; break;
    case 4: r = f, b = 1; break;
    default: r = 1, b = 1 - f; break;
  }
  return RGB(Channel(r), Channel(g), Channel(b));
}

// Reorders a COLORREF's channels into the palette's 0x00RRGGBB.
uint32_t PaletteOf(win32::COLORREF c) { return Rgb(win32::GetRValue(c), win32::GetGValue(c), win32::GetBValue(c)); }

std::vector<uint8_t> BuildColorScale() {
  std::vector<uint32_t> palette;
  // Indices are written as colours are met, and the palette grows alongside; it is attached only
  // at the end, before PackedDib reads it. With 216 rows there are at most 216 distinct colours,
  // so every index fits in a byte, and the 18 white rows share index 0.
  IndexedImage img(20, 216, {});
  for (int y = 0; y < 216; ++y) {
    const uint32_t c = PaletteOf(ColorScaleRow(y));
    auto it = std::find(palette.begin(), palette.end(), c);
    if (it == palette.end()) it = palette.insert(palette.end(), c);
    for (int x = 0; x < 20; ++x) img.at(x, y) = static_cast<uint8_t>(it - palette.begin());
  }
  img.palette = palette;
  return PlaceableMetafileWithDib(20, 216, PackedDib(img, 8));
}

// A raised grey knob with a groove across its middle.
std::vector<uint8_t> BuildKnob() {
  pictures::Image img(21, 21);
  for (int y = 0; y < 21; ++y)
    for (int x = 0; x < 21; ++x) {
      // Later tests override earlier ones: highlight on the top and left two lines, shadow on the
      // bottom and right two, and a groove of a dark row 10 over a light row 11 between columns 4
      // and 16. The shade falls from 200 at top-left to 120 at bottom-right.
      const int shade = 200 - (x + y) * 2;
      uint32_t c = pictures::Argb(shade, shade, shade + 12);
      if (x == 0 || y == 0) c = pictures::Argb(255, 255, 255);
      if (x == 1 || y == 1) c = pictures::Argb(232, 232, 240);
      if (x == 20 || y == 20) c = pictures::Argb(32, 32, 40);
      // The x > 0 and y > 0 test keeps the outer highlight at (19, 0) and (0, 19).
      if ((x == 19 || y == 19) && x > 0 && y > 0) c = pictures::Argb(112, 112, 124);
      if (x > 3 && x < 17 && y == 10) c = pictures::Argb(80, 80, 92);
      if (x > 3 && x < 17 && y == 11) c = pictures::Argb(245, 245, 250);
      img.set(x, y, c);
    }
  return pictures::EncodeBmp24(img);
}

// Dark blue with a fine grain.
std::vector<uint8_t> BuildHolderTexture() {
  pictures::Image img(59, 142);
  Noise n(0x5EED);
  for (int y = 0; y < 142; ++y)
    for (int x = 0; x < 59; ++x) {
      // After truncation d runs from -14 to 14; the third channel moves twice as far as the first
      // two.
      const int d = static_cast<int>(n.signedUnit() * 14);
      img.set(x, y, pictures::Argb(std::clamp(24 + d, 0, 255), std::clamp(44 + d, 0, 255), std::clamp(118 + 2 * d, 0, 255)));
    }
  return pictures::EncodeBmp24(img);
}

constexpr std::array<const char*, 32> kHand = {
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    ".............##.................",
    "............#oo#................",
    "............#oo#................",
    "............#oo#................",
    "............#oo#................",
    "............#oo###..............",
    "............#oo#oo###...........",
    "............#oo#oo#oo##.........",
    ".........##.#oo#oo#oo#o#........",
    "........#oo##oooooooo#o#........",
    "........#ooo#oooooooooo#........",
    ".........#oo#oooooooooo#........",
    ".........#oooooooooooooo#.......",
    "..........#ooooooooooooo#.......",
    "..........#oooooooooooo#........",
    "...........#ooooooooooo#........",
    "...........#oooooooooo#.........",
    "............#ooooooooo#.........",
    "............#ooooooooo#.........",
    "............###########.........",
    "................................",
    "................................",
    "................................",
};

std::vector<uint8_t> BuildHandCursor() {
  IndexedImage img(32, 32, {Rgb(0, 0, 0), Rgb(255, 255, 255)});
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const char c = kHand[y][x];
      // 'o' becomes white (index 1), while '#' and '.' become black. '.' is also marked
      // transparent, so '#' is the opaque outline. The hot spot (13, 9) is the first '#' of row 9.
      img.at(x, y) = c == 'o' ? 1 : 0;
      img.transparent[static_cast<size_t>(y) * 32 + x] = c == '.';
    }
  return CursorFile({&img, 1}, kHandHotSpot);
}

// The sixteen standard colours; the icon uses a few of them.
enum Vga : uint8_t { kBlack = 0, kMaroon = 1, kOlive = 3, kNavy = 4, kSilver = 7, kGrey = 8, kYellow = 11, kAqua = 14, kWhite = 15 };
std::vector<uint32_t> VgaPalette() {
  return {Rgb(0, 0, 0),     Rgb(128, 0, 0),   Rgb(0, 128, 0),   Rgb(128, 128, 0), Rgb(0, 0, 128),   Rgb(128, 0, 128),
          Rgb(0, 128, 128), Rgb(192, 192, 192), Rgb(128, 128, 128), Rgb(255, 0, 0), Rgb(0, 255, 0), Rgb(255, 255, 0),
          Rgb(0, 0, 255),   Rgb(255, 0, 255), Rgb(0, 255, 255), Rgb(255, 255, 255)};
}

// An hourglass standing in front of a small window, drawn for a size of s
// pixels from a 16-unit design.
IndexedImage DrawHourglass(int s) {
  IndexedImage img(s, s, VgaPalette());
  // Everything starts transparent; put makes a pixel opaque as it paints it, so unpainted areas
  // show the background.
  std::fill(img.transparent.begin(), img.transparent.end(), 1);
  // For s = 32, px(u) = lround(2u), so the window spans x 0..23 and y 2..23, with a navy bar in
  // rows 3..6.
  auto px = [s](double units) { return static_cast<int>(std::lround(units * s / 16.0)); };
  auto put = [&](int x, int y, uint8_t c) {
    if (x < 0 || y < 0 || x >= s || y >= s) return;
    img.at(x, y) = c;
    img.transparent[static_cast<size_t>(y) * s + x] = 0;
  };
  // The window: black frame, navy title bar, white client.
  const int wl = 0, wt = px(1), wr = px(12) - 1, wb = px(12) - 1, bar = px(3);
  for (int y = wt; y <= wb; ++y)
    for (int x = wl; x <= wr; ++x) {
      const bool edge = x == wl || x == wr || y == wt || y == wb;
      put(x, y, edge ? kBlack : y <= bar ? kNavy : kWhite);
    }
  // The hourglass: olive caps, a glass narrowing to a neck, sand below.
  const int hl = px(6), hr = px(15) - 1, ht = px(4), hb = px(16) - 1, cap = std::max(1, px(1.5));
  // For s = 32 the glass box is x 12..29, y 8..31, with 3 cap rows, centre (20.5, 19.5), half 8.5,
  // maxHalf 7.5 and neck 1. It is painted after the window and covers it where they overlap.
  const double cx = (hl + hr) / 2.0, mid = (ht + hb) / 2.0, half = (hb - ht) / 2.0 - cap;
  const double maxHalf = (hr - hl) / 2.0 - std::max(1, px(0.5)), neck = std::max(0.5, s / 32.0);
  auto inside = [&](int x, int y) {
    if (y <= ht + cap - 1 || y >= hb - cap + 1) return false;
    // The half-width grows linearly from neck at the middle to maxHalf at the caps: for s = 32,
    // row 11 spans x 13..28, while rows 19 and 20 span only x 20..21.
    const double w = neck + (maxHalf - neck) * std::abs(y - mid) / half;
    return std::abs(x - cx) <= w;
  };
  for (int y = ht; y <= hb; ++y)
    for (int x = hl; x <= hr; ++x) {
      if (y < ht + cap || y > hb - cap) {
        // The outermost cap rows are black and the others kMaroon; caps fill the full box width.
        put(x, y, y == ht || y == hb ? kBlack : kMaroon);
        continue;
      }
      if (!inside(x, y)) continue;
      // An inside pixel with any of its four neighbours outside becomes outline, so the first and
      // last glass rows are all outline.
      const bool edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
      // For s = 32, sand fills rows 23 and below, and rows 17..19 just above the neck.
      const bool sand = (y > mid + half * 0.35) || (y < mid && y > mid - half * 0.3);
      put(x, y, edge ? kBlack : sand ? kYellow : kAqua);
    }
  (void)kOlive;
  (void)kSilver;
  (void)kGrey;
  return img;
}

std::vector<uint8_t> BuildHourglass() {
  const IndexedImage i16 = DrawHourglass(16), i32 = DrawHourglass(32), i48 = DrawHourglass(48);
  // Each size is written at 4 and at 8 bits; the 16-colour palette fits both.
  return IconFile({{&i16, 4}, {&i32, 4}, {&i48, 4}, {&i16, 8}, {&i32, 8}, {&i48, 8}});
}

}  // namespace

win32::COLORREF ColorScaleRow(int row) {
  // Hue is 360 * (216 - row) / 198: row 19 is about 358 degrees, row 117 is 180 (cyan) and row 215
  // is about 1.8.
  if (row < 18) return RGB(255, 255, 255);
  if (row == 18) return RGB(3, 8, 9);
  return Hue(360.0 * (216 - row) / 198);
}

const std::vector<uint8_t>& Metal() {
  // The static keeps the bytes for the rest of the process, and C++ makes its first initialisation
  // safe across threads.
  static const std::vector<uint8_t> bytes = MetalMetafile(155, 400, 0xC0FFEE);
  return bytes;
}
const std::vector<uint8_t>& StateBarStrip() {
  static const std::vector<uint8_t> bytes = MetalMetafile(157, 30, 0xBA5E);
  return bytes;
}
const std::vector<uint8_t>& ColorScale() {
  static const std::vector<uint8_t> bytes = BuildColorScale();
  return bytes;
}
const std::vector<uint8_t>& Knob() {
  static const std::vector<uint8_t> bytes = BuildKnob();
  return bytes;
}
const std::vector<uint8_t>& HolderTexture() {
  static const std::vector<uint8_t> bytes = BuildHolderTexture();
  return bytes;
}
const std::vector<uint8_t>& HandCursor() {
  static const std::vector<uint8_t> bytes = BuildHandCursor();
  return bytes;
}
const std::vector<uint8_t>& Hourglass() {
  static const std::vector<uint8_t> bytes = BuildHourglass();
  return bytes;
}

}  // namespace kevor::widgets::resources
