/*
 * Implements an option button whose Value is exclusive within its parent container. Turning it on
 * notifies the parent through OptionSelected and raises Click, while turning it off only repaints.
 * Arrow-key navigation builds the group from sibling option buttons ordered by TabIndex and
 * placement, and moves focus and selection together with wrap-around. Painting draws the circle
 * and dot with GDI objects it creates and deletes in the same call.
 */
#include "platform/forms/OptionButton.h"

#include <algorithm>
#include <vector>

#include "platform/forms/Container.h"
#include "platform/forms/Paint.h"
#include "platform/forms/Scale.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/WindowSystem.h"

namespace forms {

void OptionButton::SetValue(bool v) {
  // An unchanged value does nothing, so selecting the already chosen button raises no Click.
  if (v == value_) return;
  value_ = v;
  Invalidate();
  // Clearing raises no Click and does not notify the parent.
  if (!v) return;
  if (parent_) parent_->OptionSelected(*this);
  Click();
}

OptionButton* OptionButton::Neighbour(bool forward) {
  if (!parent_) return nullptr;
  std::vector<OptionButton*> group;
  for (const auto& c : parent_->Controls()) {
    auto* option = dynamic_cast<OptionButton*>(c.get());
    // Other buttons count only when visible, enabled and with a window; this button is always
    // included so it can find its own place.
    if (option && (option == this || (option->Visible() && option->Enabled() && option->hWnd())))
      group.push_back(option);
  }
  std::stable_sort(group.begin(), group.end(), [](const OptionButton* a, const OptionButton* b) {
    // Ordered by TabIndex first, with placement order breaking ties.
    return a->TabIndex() != b->TabIndex() ? a->TabIndex() < b->TabIndex() : a->PlacementOrder() < b->PlacementOrder();
  });
  const auto self = std::find(group.begin(), group.end(), this);
  if (group.size() < 2 || self == group.end()) return nullptr;
  const size_t i = static_cast<size_t>(self - group.begin()), n = group.size();
  // Wraps around: forward from the last of 3 (i = 2) gives (2 + 1) % 3 = 0, and backward from the
  // first gives (0 + 3 - 1) % 3 = 2.
  return group[forward ? (i + 1) % n : (i + n - 1) % n];
}

// The space bar selects the button, the arrow keys the next or previous
// one of its group (with the focus), before KeyDown.
void OptionButton::OnKey(KeyInput& e) {
  e.ignore();
  if (!e.down) return;
  const int vk = e.vk;
  if (vk == win::VK_SPACE) {
    SetValue(true);
  } else if (vk == win::VK_DOWN || vk == win::VK_RIGHT || vk == win::VK_UP || vk == win::VK_LEFT) {
    if (OptionButton* next = Neighbour(vk == win::VK_DOWN || vk == win::VK_RIGHT)) {
      // Focus is set before the value changes, so Click runs with the new button already focused.
      next->SetFocus();
      next->SetValue(true);
    }
  }
}

void OptionButton::OnPaint(HDC dc) {
  const RECT all{0, 0, PixelRect().width(), PixelRect().height()};
  FillOle(dc, all, backColor_);
  // The 12-pixel circle is centred vertically: a height of 20 gives top 4.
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
    // The white brush is selected again so the dot brush is no longer selected when it is deleted.
    gdi::SelectObject(dc, white);
    gdi::DeleteObject(dot);
  }
  // Stock objects replace the created pen and brush in the DC before those are deleted, because a
  // GDI object still selected into a DC should not be deleted.
  gdi::SelectObject(dc, gdi::GetStockObject(gdi::BLACK_PEN));
  gdi::SelectObject(dc, gdi::GetStockObject(gdi::NULL_BRUSH));
  gdi::DeleteObject(pen);
  gdi::DeleteObject(white);
  // The caption starts 16 pixels in, to the right of the 12-pixel circle.
  DrawCaption(dc, RECT{16, 0, all.right, all.bottom}, gdi::DT_SINGLELINE | gdi::DT_VCENTER);
}

bool OptionButton::AccessKey() {
  SetFocus();
  SetValue(true);
  // The access key is always reported as handled.
  return true;
}

void OptionButton::CopyDesign(const Control& from) {
  CaptionControl::CopyDesign(from);
  // A new element of an option group starts cleared.
  value_ = false;
}

}  // namespace forms
