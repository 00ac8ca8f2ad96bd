// How a catalogue tile fits its picture into the 60 x 60 box above the
// caption: each side clamped on its own, then centred in the owner's 98-pixel
// grid cell.
#pragma once

namespace kevor::widgets {

inline constexpr double kTileBox = 60;
inline constexpr double kTileCell = 98;  // the owner's grid cell, not the tile's 99

struct TileFit {
  double left = 0, top = 0, width = 0, height = 0;
  bool stretch = false;
};

TileFit FitTilePicture(double naturalWidth, double naturalHeight);

}  // namespace kevor::widgets
