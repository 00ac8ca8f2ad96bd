/*
 * Turns title-font measurements into the drop-down list's pitch, height, width and place, and maps
 * a press height back to an item number, each as plain arithmetic rounded by Nearest.
 */
#include "controls/widgets/KVPicMenueList.h"

#include <algorithm>
#include <cmath>

#include "controls/widgets/WidgetMath.h"

namespace kevor::widgets {

int32_t ItemPitch(double textHeightUy) { return Nearest(textHeightUy + 6); }

int32_t ListHeight(double textHeightUy, int32_t count) { return Nearest((textHeightUy + 6) * count); }

int32_t ListWidth(double innerWidth, double iconLeft, double iconWidth,
                  const std::vector<std::optional<double>>& itemTextWidths) {
  // The floor fills the inner width right of the icon. Example: inner 200, icon at 4 and 32 wide
  // gives [200 - 2 - 4 - 32 - 5] = 157, and a measured item of 160 raises the result to 170.
  int32_t width = Nearest(innerWidth - 2 - iconLeft - iconWidth - 5);
  for (const auto& w : itemTextWidths)
    if (w) width = std::max(width, Nearest(*w + 10));
  return width;
}

double ListLeft(double iconLeft, double iconWidth) { return iconLeft + iconWidth + 2; }

double ListTop(double titleHeight, double textHeightUg) { return titleHeight / 2 + textHeightUg / 2 + 4; }

int32_t HitItem(double y, int32_t pitch, int32_t count) {
  // Written as !(y >= 2) so that a NaN height also falls through to 0.
  if (pitch <= 0 || count <= 0 || !(y >= 2)) return 0;
  // The candidate is the item whose band starts at or above y; the test
  // below then rejects the separator rows at its end.
  const double band = std::floor((y - 2) / pitch);
  if (band >= count) return 0;
  const auto i = static_cast<int32_t>(band) + 1;
  // Worked: pitch 19, y 22 gives band floor(20 / 19) = 1, so i = 2 with rows 21 .. 37, a hit on
  // item 2. y 39 gives the same i but lies past 37, a separator row, so 0.
  const double first = static_cast<double>(pitch) * (i - 1) + 2;
  const double last = static_cast<double>(pitch) * i - 1;
  return (y >= first && y <= last) ? i : 0;
}

}  // namespace kevor::widgets
