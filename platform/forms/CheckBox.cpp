/*
 * Implements the check box. A mouse click, the space bar and the access key all end in
 * OnLeftClick, which toggles through SetValue; SetValue checks the range, repaints and raises
 * Click only on a real change.
 */
#include "platform/forms/CheckBox.h"

#include "platform/forms/Paint.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/Messages.h"

namespace forms {

void CheckBox::SetValue(int16_t v) {
  // Values outside 0 to 2 raise error 380 before anything changes.
  if (v < 0 || v > 2) throw automation::Error(380, "CheckBox", "Invalid property value");
  // Setting the same value raises no Click.
  if (v == value_) return;
  value_ = v;
  Invalidate();
  Click();
}

void CheckBox::OnPaint(HDC dc) {
  const RECT all{0, 0, PixelRect().width(), PixelRect().height()};
  FillOle(dc, all, backColor_);
  // The 13-pixel box is centred vertically; for example, a height of 21 gives a top of 4.
  const int top = (all.height() - 13) / 2;
  RECT box{0, top, 13, top + 13};
  FillOle(dc, box, value_ == 2 ? 0x8000000F : 0x80000005);
  gdi::DrawEdge(dc, &box, gdi::EDGE_SUNKEN, gdi::BF_RECT);
  if (value_) {
    // A greyed box draws its mark in the shadow colour, and a checked one in black.
    HPEN pen = gdi::CreatePen(gdi::PS_SOLID, 2, value_ == 2 ? gdi::GetSysColor(gdi::COLOR_BTNSHADOW) : 0);
    const HGDIOBJ old = gdi::SelectObject(dc, pen);
    gdi::MoveToEx(dc, 3, top + 6, nullptr);
    gdi::LineTo(dc, 5, top + 9);
    gdi::LineTo(dc, 10, top + 3);
    gdi::SelectObject(dc, old);
    gdi::DeleteObject(pen);
  }
  // The caption starts at x 17, clear of the 13-pixel box.
  DrawCaption(dc, RECT{17, 0, all.right, all.bottom}, gdi::DT_SINGLELINE | gdi::DT_VCENTER);
}

void CheckBox::OnKey(KeyInput& e) {
  if (e.down && e.vk == win::VK_SPACE) OnLeftClick();
  e.ignore();
}

bool CheckBox::AccessKey() {
  SetFocus();
  OnLeftClick();
  return true;
}

void CheckBox::CopyDesign(const Control& from) {
  CaptionControl::CopyDesign(from);
  // Value is copied only from another check box.
  if (auto* o = dynamic_cast<const CheckBox*>(&from)) value_ = o->value_;
}

}  // namespace forms
