#include "platform/forms/OptionButton.h"

#include "platform/forms/Container.h"
#include "platform/forms/Paint.h"
#include "platform/forms/Scale.h"
#include "platform/gdi/Gdi.h"

namespace forms {

void OptionButton::SetValue(bool v) {
  if (v == value_) return;
  value_ = v;
  Invalidate();
  if (!v) return;
  if (parent_) parent_->OptionSelected(*this);
  Click();
}

void OptionButton::OnPaint(HDC dc) {
  const RECT all{0, 0, PixelRect().width(), PixelRect().height()};
  FillOle(dc, all, backColor_);
  const int top = (all.height() - 12) / 2;
  HPEN pen = gdi::CreatePen(gdi::PS_SOLID, 1, gdi::GetSysColor(gdi::COLOR_BTNSHADOW));
  HBRUSH white = gdi::CreateSolidBrush(gdi::GetSysColor(gdi::COLOR_WINDOW));
  gdi::SelectObject(dc, pen);
  gdi::SelectObject(dc, white);
  gdi::Ellipse(dc, 0, top, 12, top + 12);
  if (value_) {
    HBRUSH dot = gdi::CreateSolidBrush(TranslateColor(foreColor_));
    gdi::SelectObject(dc, dot);
    gdi::Ellipse(dc, 4, top + 4, 8, top + 8);
    gdi::SelectObject(dc, white);
    gdi::DeleteObject(dot);
  }
  gdi::SelectObject(dc, gdi::GetStockObject(gdi::BLACK_PEN));
  gdi::SelectObject(dc, gdi::GetStockObject(gdi::NULL_BRUSH));
  gdi::DeleteObject(pen);
  gdi::DeleteObject(white);
  DrawCaption(dc, RECT{16, 0, all.right, all.bottom}, gdi::DT_SINGLELINE | gdi::DT_VCENTER);
}

void OptionButton::CopyDesign(const Control& from) {
  CaptionControl::CopyDesign(from);
  // A new element of an option group starts cleared.
  value_ = false;
}

}  // namespace forms
