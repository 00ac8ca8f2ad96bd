// Number rules of the drawn widgets: reals become whole pixels or values by
// taking the nearest integer with halves to even.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "platform/forms/Scale.h"

namespace kevor::widgets {

// [v]: nearest, halves to even; NaN gives 0 and out-of-range values clamp,
// for pixel positions where an absurd size must not stop the drawing.
inline int32_t Nearest(double v) { return forms::RoundI4(v); }

// A position worked out from stored values (a slider value far outside its
// range) kept within the coordinates a window can have; such a part is out
// of sight either way.
inline double ClampCoord(double v) {
  if (std::isnan(v)) return 0;
  return v < -32768 ? -32768 : v > 32767 ? 32767 : v;
}

}  // namespace kevor::widgets
