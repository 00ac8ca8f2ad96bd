/*
 * Converts a line's end points from its container's scale units to pixels, fits the control's box
 * around them, and draws the line with a pen built from its style, width and colour.
 */
#include "platform/forms/LineControl.h"

#include <algorithm>

#include "platform/forms/Container.h"
#include "platform/forms/Scale.h"
#include "platform/gdi/Gdi.h"

namespace forms {

POINT LineControl::end(double x, double y) const {
  // Without a container the points are taken as pixels already.
  const int16_t mode = parent_ ? parent_->ContainerScaleMode() : int16_t{vbPixels};
  return POINT{ToPixelInt(x, mode), ToPixelInt(y, mode)};
}

void LineControl::SetPoints(double x1, double y1, double x2, double y2) {
  x1_ = x1, y1_ = y1, x2_ = x2, y2_ = y2;
  const POINT a = end(x1, y1), b = end(x2, y2);
  const int pad = borderWidth_;
  // The box spans both ends plus the pen width on the right and bottom; pixels (10,20) to (4,5)
  // with width 3 give the box 4,5 to 13,23.
  SetPixelRect(RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + pad, std::max(a.y, b.y) + pad});
  Invalidate();
}

void LineControl::PaintWindowless(HDC dc) {
  // Style 0 draws nothing; 2 dashes, 3 dots, any other value is solid.
  if (borderStyle_ == 0) return;
  const POINT a = end(x1_, y1_), b = end(x2_, y2_);
  const int style = borderStyle_ == 2 ? gdi::PS_DASH : borderStyle_ == 3 ? gdi::PS_DOT : gdi::PS_SOLID;
  HPEN pen = gdi::CreatePen(style, borderWidth_, TranslateColor(borderColor_));
  const HGDIOBJ old = gdi::SelectObject(dc, pen);
  gdi::MoveToEx(dc, a.x, a.y, nullptr);
  gdi::DrawLineTo(dc, b.x, b.y, gdi::EndPoint::Include);
  gdi::SelectObject(dc, old);
  gdi::DeleteObject(pen);
}

void LineControl::CopyDesign(const Control& from) {
  Control::CopyDesign(from);
  if (auto* o = dynamic_cast<const LineControl*>(&from)) {
    x1_ = o->x1_, y1_ = o->y1_, x2_ = o->x2_, y2_ = o->y2_;
    borderColor_ = o->borderColor_;
    borderWidth_ = o->borderWidth_;
    borderStyle_ = o->borderStyle_;
  }
}

}  // namespace forms
