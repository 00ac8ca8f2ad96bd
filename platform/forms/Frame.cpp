/*
 * Unsites a frame's children as it is destroyed, and paints it: background, an etched border
 * starting half a text line down, and the caption over a gap in that border.
 */
#include "platform/forms/Frame.h"

#include "platform/forms/Paint.h"
#include "platform/gdi/Gdi.h"

namespace forms {

Frame::~Frame() {
  auto controls = TakeControls();
  for (auto& c : controls) c->Unsite();
}

// Children of a frame are placed in the scale of the frame's container.
int16_t Frame::ContainerScaleMode() const { return parent_ ? parent_->ContainerScaleMode() : 1; }

void Frame::OnPaint(HDC dc) {
  const RECT all{0, 0, PixelRect().width(), PixelRect().height()};
  FillOle(dc, all, backColor_);
  MeasureDC m(font_);
  const int th = m.LineHeight();
  if (borderStyle_) {
    RECT box{0, th / 2, all.right, all.bottom};
    gdi::DrawEdge(dc, &box, gdi::EDGE_ETCHED, gdi::BF_RECT);
  }
  if (caption_.empty()) return;
  const SIZE s = m.Extent(caption_);
  // Clears from x 6 to 10 past the text width, so the border stops short around the caption drawn
  // from x 8.
  RECT cap{6, 0, 6 + s.cx + 4, th};
  FillOle(dc, cap, backColor_);
  DrawCaption(dc, RECT{8, 0, all.right, th}, gdi::DT_SINGLELINE | gdi::DT_TOP);
}

}  // namespace forms
