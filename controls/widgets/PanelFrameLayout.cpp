/*
 * Frame positions computed from the panel size alone, shared by PanelFrame's Layout and
 * FitCaption.
 */
#include "controls/widgets/PanelFrameLayout.h"

#include <algorithm>

namespace kevor::widgets {

PanelFrameLayout LayoutPanelFrame(double w, double h, double closeWidth, double contentTop) {
  PanelFrameLayout l;
  // Example: 150 x 420 stretches to 155 x 420; the background never goes below 155 x 400.
  l.stretchBackground = w > kMetalWidth || h > kMetalHeight;
  l.background = {0, 0, w > kMetalWidth ? w : kMetalWidth, h > kMetalHeight ? h : kMetalHeight};
  l.separatorGrey = {3, kSeparatorGreyY, w - 3, kSeparatorGreyY};
  l.separatorWhite = {3, kSeparatorWhiteY, w - 3, kSeparatorWhiteY};
  l.border = BevelLines(w, h);
  l.closeLeft = w - closeWidth - 3;
  // The caption ends before the close symbol, which would cover its end.
  l.captionWidth = std::max(0.0, l.closeLeft - kCaptionGap - l.captionLeft - 1);
  l.content = {3, contentTop, w - 6, h - contentTop - 3};
  return l;
}

double PanelWidthForCaption(double captionTextWidth, double closeWidth) {
  // Inverse of captionWidth above: at this width captionWidth equals the text width, as both come
  // to text + close + 9.
  return 3 + captionTextWidth + 1 + kCaptionGap + closeWidth + 3;
}

}  // namespace kevor::widgets
