// The six palettes of the palette panel: their names in the chooser, and for
// the colour palettes each swatch's colour and label. The payload of a row is
// built from these with DragPayload.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kevor::ListPanelPalettes {

// Chooser items, index from 0; they stay German in both languages.
inline constexpr std::array<const char*, 6> kNames = {"Transparenz", "Graustufen", "Grundfarben",
                                                       "RAL-Farben", "Neon", "Pastell"};
inline constexpr int kTransparency = 0;
inline constexpr int kGreys = 1;
inline constexpr int kBasic = 2;
inline constexpr int kRal = 3;
inline constexpr int kNeon = 4;
inline constexpr int kPastel = 5;

inline constexpr int kTransparencySteps = 10;

// RGB(r, g, b) as an OLE colour; a component above 255 counts as 255.
uint32_t OleRGB(int r, int g, int b);

struct ColourSwatch {
  uint32_t colour = 0;  // OLE colour
  std::string label;    // "RAL 1000" on the RAL palette, else empty
};

// The swatches of colour palette 1 to 5 in list order; empty for any other index.
std::vector<ColourSwatch> ColourPalette(int index);

// Name of the raw-data resource of transparency step n (1 to 10): "TL01" ...
std::string TransparencyResource(int step);

}  // namespace kevor::ListPanelPalettes
