// The menu bar's drop-down list: its size and place under the title, and
// which item a press at a given height hits.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace kevor::widgets {

// Item pitch from the title font's height of "Üy": [th + 6].
int32_t ItemPitch(double textHeightUy);
// [(th + 6) * count], without rounding the pitch first.
int32_t ListHeight(double textHeightUy, int32_t count);
// The widest of [inner width - 2 - icon left - icon width - 5] and every
// measured [item width + 10]; an item whose measurement failed adds nothing.
int32_t ListWidth(double innerWidth, double iconLeft, double iconWidth,
                  const std::vector<std::optional<double>>& itemTextWidths);
// x = icon left + icon width + 2, y = H / 2 + (height of "Üg") / 2 + 4.
double ListLeft(double iconLeft, double iconWidth);
double ListTop(double titleHeight, double textHeightUg);

// The item (1 .. count) whose rows p(i - 1) + 2 .. p·i - 1 hold y; 0 for the
// two separator rows between items, the two rows above the first, and
// anything below the last.
int32_t HitItem(double y, int32_t pitch, int32_t count);

}  // namespace kevor::widgets
