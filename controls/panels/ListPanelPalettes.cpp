/*
 * Builds the swatch list of a colour palette afresh on every request. Greys and neon are computed
 * ramps, the basic palette reverses the classic sixteen, RAL comes from a numbered table with
 * labels, and pastel from three ramps. OleRGB packs and clamps the colours for them.
 * TransparencyResource names the transparency pictures.
 */
#include "controls/panels/ListPanelPalettes.h"

#include <algorithm>
#include <cstdio>

#include "platform/text/Numbers.h"

namespace kevor::ListPanelPalettes {
namespace {

// One RAL colour: its number, shown in the label, and its colour as an OLE value.
struct RalEntry {
  int number;
  uint32_t colour;
};

// Ascending by number. The dark blue between 5010 and 5012 is 5011.
constexpr RalEntry kRalTable[] = {
    {1000, 0xC0F4FF},
    {1001, 0xB0E8FF},
    {1002, 0x88DCF8},
    {1003, 0x28ECFF},
    {1004, 0x18E8FF},
    {1005, 0x00D4F0},
    {1006, 0x20D8FF},
    {1007, 0x48CCFF},
    {1011, 0x108488},
    {1012, 0x30ECFF},
    {1013, 0xE8F0E8},
    {1014, 0xB0FFE0},
    {1015, 0xD0FFFF},
    {1016, 0x38FFFF},
    {1017, 0x28D8FF},
    {1018, 0x40E8FF},
    {1019, 0x60AC90},
    {1020, 0x20B468},
    {1021, 0x10E8FF},
    {1023, 0x18ECFF},
    {1024, 0x00BCC0},
    {1027, 0x009CC0},
    {1028, 0x40DCFF},
    {1032, 0x20D8FF},
    {1033, 0x28D8FF},
    {1034, 0x20D0E8},
    {2000, 0x10A4FF},
    {2001, 0x0084FF},
    {2002, 0x0050FF},
    {2003, 0x40A0FF},
    {2004, 0x0084FF},
    {2008, 0x2090FF},
    {2009, 0x0078F0},
    {2010, 0x0070E0},
    {2011, 0x3098FF},
    {2012, 0x3060FF},
    {3000, 0x201CFF},
    {3001, 0x0000F0},
    {3002, 0x0000D8},
    {3003, 0x0000C0},
    {3004, 0x0000A0},
    {3005, 0x000080},
    {3012, 0x788CFF},
    {3014, 0x788CF0},
    {3017, 0x708CFF},
    {5000, 0xB80010},
    {5001, 0x985C38},
    {5002, 0xA80010},
    {5003, 0x880010},
    {5005, 0xE04048},
    {5007, 0xE07C20},
    {5009, 0xA05000},
    {5010, 0xD81810},
    {5011, 0x680000},
    {5012, 0xFFA8A0},
    {5013, 0xA01000},
    {5014, 0xC07470},
    {5015, 0xFF7478},
    {5017, 0xD84C50},
    {5018, 0xD8B400},
    {6016, 0x405800},
    {6017, 0x709C00},
    {6018, 0x309C00},
    {6019, 0xB0F090},
    {6021, 0x88DC60},
    {6024, 0x78B000},
    {6025, 0x40B800},
    {6027, 0xD8FF68},
    {6033, 0xB0C028},
    {6034, 0xD8E448},
    {7000, 0xC0C098},
    {7001, 0xC0C0C0},
    {7002, 0x80AC80},
    {7003, 0x88BC70},
    {7004, 0xD8D4D8},
    {7005, 0xB0ACB0},
    {7030, 0xB8CCC0},
    {7031, 0xB8ACB0},
    {7032, 0xC0DCC8},
    {7033, 0xB0B0B0},
    {7034, 0x68A080},
    {7035, 0xE8E8E8},
    {7036, 0xC8C4C8},
    {7037, 0xA0B0A8},
    {7038, 0xB0C0B8},
    {7040, 0xC8C498},
    {7042, 0xB0B898},
    {7044, 0xC8D8D0},
    {7047, 0xF0FFF8},
    {8000, 0x00ACB0},
    {8001, 0x0054C0},
    {8003, 0x0048A0},
    {8004, 0x002CB0},
    {8008, 0x007898},
    {8023, 0x0074C0},
    {9001, 0xE0FFF8},
    {9002, 0xF8F8F8},
    {9003, 0xFFFFFF},
    {9010, 0xF0FFFF},
    {9016, 0xFFFFFF},
    {9018, 0xF8F4F8},
};
// Catches a row lost or added when the table is edited; the RAL palette has 101 swatches.
static_assert(std::size(kRalTable) == 101);

// The sixteen classic colours by number, 0 to 15.
constexpr uint32_t kClassic[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                   0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                   0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

void Add(std::vector<ColourSwatch>& out, uint32_t colour, std::string label = {}) {
  out.push_back({colour, std::move(label)});
}

std::vector<ColourSwatch> Greys() {
  std::vector<ColourSwatch> out;
  // Runs from white down in steps of 15: 255, 240, ... 15, 0, eighteen swatches.
  for (int v = 255; v >= 0; v -= 15) Add(out, OleRGB(v, v, v));
  return out;
}

std::vector<ColourSwatch> Basic() {
  std::vector<ColourSwatch> out;
  // Walked backwards, so the list starts with white and ends with black.
  for (int n = 15; n >= 0; --n) Add(out, kClassic[n]);
  return out;
}

std::vector<ColourSwatch> Ral() {
  std::vector<ColourSwatch> out;
  for (const RalEntry& e : kRalTable) {
    char label[16];
    // Four digits with leading zeros, so 1000 gives "RAL 1000". The 16 bytes hold the label for
    // any int, "RAL -2147483648" included.
    std::snprintf(label, sizeof label, "RAL %04d", e.number);
    Add(out, e.colour, label);
  }
  return out;
}

std::vector<ColourSwatch> Neon() {
  std::vector<ColourSwatch> out;
  // Each ramp steps i over 5, 15, ... 255, which is 26 values, for 78 swatches in all.
  for (int i = 5; i <= 255; i += 10) Add(out, OleRGB(0, i, 255 - i));
  for (int i = 5; i <= 255; i += 10) Add(out, OleRGB(i, 255, 0));
  for (int i = 5; i <= 255; i += 10) {
    // Rounds half to even: i = 5 gives 252.5, so 252; i = 15 gives 247.5, so 248.
    const int r = static_cast<int>(text::RoundHalfEven(255 - i / 2.0));
    Add(out, OleRGB(r, 255 - i, 0));
  }
  return out;
}

// A fourth ramp, RGB(255 - i, 160, 160 + i), was designed but never shown;
// the palette keeps the three ramps users know.
std::vector<ColourSwatch> Pastel() {
  std::vector<ColourSwatch> out;
  // Each ramp runs i from 0 to 120 in tens, giving 13 swatches, 39 in all.
  for (int i = 0; i <= 120; i += 10) Add(out, OleRGB(255 - i, 255, 160));
  for (int i = 0; i <= 120; i += 10) Add(out, OleRGB(128, 255 - i, 160));
  for (int i = 0; i <= 120; i += 10) Add(out, OleRGB(128 + i, 160, 160));
  return out;
}

}  // namespace

uint32_t OleRGB(int r, int g, int b) {
  // Each component is clamped to 0..255, and red sits in the low byte: OleRGB(300, -5, 1) = 255 +
  // 0 + 65536 = 65791.
  auto c = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
  return c(r) + 256 * c(g) + 65536 * c(b);
}

std::vector<ColourSwatch> ColourPalette(int index) {
  switch (index) {
    case kGreys: return Greys();
    case kBasic: return Basic();
    case kRal: return Ral();
    case kNeon: return Neon();
    case kPastel: return Pastel();
    // Index 0, transparency, has no colour swatches and gets an empty list, as does any unknown
    // index.
    default: return {};
  }
}

std::string TransparencyResource(int step) {
  char name[8];
  // Step 3 gives "TL03". Clamping to 0..99 keeps the name at four characters in the eight-byte
  // buffer.
  std::snprintf(name, sizeof name, "TL%02d", std::clamp(step, 0, 99));
  return name;
}

}  // namespace kevor::ListPanelPalettes
