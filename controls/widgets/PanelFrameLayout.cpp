#include "controls/widgets/PanelFrameLayout.h"

namespace kevor::widgets {

PanelFrameLayout LayoutPanelFrame(double w, double h, double closeWidth, double contentTop) {
  PanelFrameLayout l;
  l.stretchBackground = w > kMetalWidth || h > kMetalHeight;
  l.background = {0, 0, w > kMetalWidth ? w : kMetalWidth, h > kMetalHeight ? h : kMetalHeight};
  l.separatorGrey = {3, kSeparatorGreyY, w - 3, kSeparatorGreyY};
  l.separatorWhite = {3, kSeparatorWhiteY, w - 3, kSeparatorWhiteY};
  l.border = BevelLines(w, h);
  l.captionWidth = w - 6;
  l.closeLeft = w - closeWidth - 3;
  l.content = {3, contentTop, w - 6, h - contentTop - 3};
  return l;
}

}  // namespace kevor::widgets
