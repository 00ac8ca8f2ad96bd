/*
 * Computes the browser's tile grid and the control's smallest outer size from the surface size,
 * the item count and the bar position; nothing is drawn or moved here.
 */
#include "controls/panels/TOMLayout.h"

#include <algorithm>
#include <cstdlib>

#include "controls/widgets/WidgetMath.h"

namespace kevor::TOMLayout {
namespace {

// Scroll bar values are 16-bit.
constexpr int32_t kMaxScroll = 32767;

}  // namespace

Grid Layout(double surfaceWidth, double surfaceHeight, int32_t count, int32_t scrollValue) {
  Grid g;
  count = std::max(count, 0);
  // The minimum size keeps one column and one row; a surface not yet sized
  // still lays out as one.
  g.columns = std::max(widgets::Nearest(surfaceWidth - kBarWidth) / kCellWidth, 1);
  g.rows = std::max(widgets::Nearest(surfaceHeight) / kCellHeight, 1);
  const int64_t shown = int64_t{g.columns} * g.rows;
  if (shown < count) {
    // Example: 10 items on a 316 x 160 surface give 3 columns and 2 rows, 10 / 3 rounds up to 4
    // rows, so scrollMax is 2; when every item fits, the bar stays disabled and the passed
    // scrollValue is dropped for 0.
    const int32_t totalRows = count / g.columns + (count % g.columns ? 1 : 0);
    g.scrollMax = std::min(totalRows - g.rows, kMaxScroll);
    g.scrollValue = std::clamp(scrollValue, 0, g.scrollMax);
    g.barEnabled = true;
  }
  g.tiles.resize(count);
  const int64_t firstShown = int64_t{g.scrollValue} * g.columns;
  int x = 0, y = 0, column = 0;
  for (int32_t i = 1; i <= count; ++i) {
    Tile& t = g.tiles[i - 1];
    // Items before the first shown row, and every item once a row starts below the bottom, keep
    // visible false.
    if (i <= firstShown || y > surfaceHeight) continue;
    t = {true, x, y};
    x += kCellWidth;
    if (++column == g.columns) {
      y += kCellHeight;
      x = 0;
      column = 0;
    }
  }
  return g;
}

Size MinimumSize(int16_t borderStyle) {
  const int border = 4 * std::abs(static_cast<int>(borderStyle));
  return {kTileWidth + kBarWidth + border, kTileHeight + border};
}

}  // namespace kevor::TOMLayout
