/*
 * Keeps a 16-bit value inside the range between min_ and max_, in whichever order they stand.
 * SetMax pulls a stranded value back through SetValue, so that move raises Change like any other.
 */
#include "controls/panels/KVSFLScrollBar.h"

#include <algorithm>

namespace kevor {

bool KVSFLScrollBar::InRange(int32_t value) const {
  return value >= std::min(min_, max_) && value <= std::max(min_, max_);
}

void KVSFLScrollBar::SetMax(int16_t max) {
  max_ = max;
  if (!InRange(value_)) SetValue(std::clamp<int32_t>(value_, std::min(min_, max_), std::max(min_, max_)));
}

bool KVSFLScrollBar::SetValue(int32_t value) {
  if (!InRange(value)) return false;
  if (value == value_) return true;
  value_ = static_cast<int16_t>(value);
  if (Change) Change();
  return true;
}

}  // namespace kevor
