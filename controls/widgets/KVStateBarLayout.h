// Where the status bar puts its icon, its text and its bevel for a size.
#pragma once

#include <array>

#include "controls/widgets/KVPanelSlider.h"

namespace kevor::widgets {

struct LineSeg {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// The four bevel lines of a surface w x h: white top and left, grey bottom
// and right, in that order (the frame and the status bar draw the same).
std::array<LineSeg, 4> BevelLines(double w, double h);

struct StateBarLayout {
  double imageLeft = 0, imageTop = 0;
  double labelLeft = 0, labelWidth = 0;
  std::array<LineSeg, 4> bevel;
};

// Icon and label box; the label's top depends on the wrapped text height,
// which the label reports once its width is set (see LabelTop).
StateBarLayout LayoutStateBar(double width, double height, double imageWidth, double imageHeight);
double LabelTop(double height, double labelHeight);

}  // namespace kevor::widgets
