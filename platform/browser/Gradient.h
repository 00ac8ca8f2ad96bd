// CSS linear gradients as a page's backgrounds: parsed from the function's
// text (GradientPainter draws them). Other gradient forms are not drawn.
#pragma once

#include <litehtml/litehtml.h>

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/gdi/Gdi.h"

namespace browser {

struct LinearGradient {
  // The direction: an angle (radians, 0 upwards, clockwise) or a corner
  // (cornerX -1 left / 1 right, cornerY -1 top / 1 bottom).
  double angle = 3.14159265358979323846;
  int cornerX = 0, cornerY = 0;
  struct Stop {
    litehtml::web_color color;
    std::optional<double> at;  // along the gradient line, in pixels or (percent) as a fraction
    bool percent = false;
  };
  std::vector<Stop> stops;  // two or more
};

// A colour of a stop; nothing when it is no colour the view knows.
using ColorReader = std::function<std::optional<litehtml::web_color>(const std::string&)>;

// Nothing for other functions and for gradients that cannot be drawn.
std::optional<LinearGradient> ParseLinearGradient(std::string_view text, const ColorReader& color);

}  // namespace browser
