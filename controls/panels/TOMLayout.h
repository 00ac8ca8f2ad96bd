// The catalogue browser's tile grid: 98 x 75 pixel cells left to right and
// top to bottom beside a 16-pixel scroll bar that scrolls whole rows, and the
// smallest size at which one tile and the bar still fit.
#pragma once

#include <cstdint>
#include <vector>

namespace kevor::TOMLayout {

inline constexpr int kCellWidth = 98;
inline constexpr int kCellHeight = 75;
inline constexpr int kBarWidth = 16;
inline constexpr int kTileWidth = 99;
inline constexpr int kTileHeight = 75;

struct Tile {
  bool visible = false;
  int x = 0, y = 0;
};

struct Grid {
  int32_t columns = 1, rows = 1;
  bool barEnabled = false;
  int32_t scrollMax = 0;
  int32_t scrollValue = 0;  // the bar's value once its maximum is set
  std::vector<Tile> tiles;  // element i - 1 for item i
};

// Lays out `count` tiles on a surface of the given inner size (pixels) with
// the bar at `scrollValue`. Only tiles from the first shown row down to the
// first row that begins below the bottom edge are shown; a row beginning
// exactly at the edge still counts as shown.
Grid Layout(double surfaceWidth, double surfaceHeight, int32_t count, int32_t scrollValue);

struct Size {
  int width = 0, height = 0;
};
// Smallest outer size in pixels: the template tile, the bar and four pixels
// per unit of border style each way.
Size MinimumSize(int16_t borderStyle);

}  // namespace kevor::TOMLayout
