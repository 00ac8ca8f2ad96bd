/*
 * Geometry of the status bar and of the shared bevel, with three-pixel margins around the icon and
 * label.
 */
#include "controls/widgets/KVStateBarLayout.h"

namespace kevor::widgets {

std::array<LineSeg, 4> BevelLines(double w, double h) {
  // Bottom and right sit at h - 1 and w - 1, so they fall inside a w x h surface.
  return {LineSeg{0, 0, w, 0}, LineSeg{0, 0, 0, h}, LineSeg{0, h - 1, w, h - 1}, LineSeg{w - 1, 0, w - 1, h}};
}

StateBarLayout LayoutStateBar(double width, double height, double imageWidth, double imageHeight) {
  StateBarLayout l;
  l.imageLeft = 3;
  // Example: height 40 and a 32-pixel icon give a top of 4.
  l.imageTop = (height - imageHeight) / 2;
  l.labelLeft = l.imageLeft + imageWidth + 3;
  l.labelWidth = width - l.labelLeft - 3;
  l.bevel = BevelLines(width, height);
  return l;
}

double LabelTop(double height, double labelHeight) { return (height - labelHeight) / 2; }

}  // namespace kevor::widgets
