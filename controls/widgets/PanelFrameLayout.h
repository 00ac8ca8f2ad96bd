// Where the parts of a floating panel's frame go for a panel size: the metal
// background (stretched only beyond its natural 155 x 400 pixels), the bevel,
// the separator under the caption, the two caption labels, the close symbol
// and the content box of a panel with a list.
#pragma once

#include <array>

#include "controls/widgets/KVStateBarLayout.h"

namespace kevor::widgets {

inline constexpr double kMetalWidth = 155;
inline constexpr double kMetalHeight = 400;
inline constexpr double kSeparatorGreyY = 20;
inline constexpr double kSeparatorWhiteY = 21;

struct PanelFrameLayout {
  Box background;
  bool stretchBackground = false;
  LineSeg separatorGrey, separatorWhite;
  std::array<LineSeg, 4> border;
  double captionLeft = 3, captionTop = 3;  // the white copy lies one pixel lower and right
  double captionWidth = 0;  // up to the close symbol
  double closeLeft = 0, closeTop = 3;
  Box content;  // x 3, the content's own top, width W - 6, height H - top - 3
};

// Pixels between the caption's end and the close symbol.
inline constexpr double kCaptionGap = 2;

PanelFrameLayout LayoutPanelFrame(double width, double height, double closeWidth, double contentTop);
// The narrowest panel that shows a caption of this width whole beside the close symbol.
double PanelWidthForCaption(double captionTextWidth, double closeWidth);

}  // namespace kevor::widgets
