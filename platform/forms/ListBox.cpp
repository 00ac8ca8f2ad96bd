/*
 * Draws and drives a list box on top of ListControl. rowHeight comes from the font and sets the
 * row pitch, and VisibleRows together with topIndex_ decide which items are painted. OnSelected
 * scrolls topIndex_ so that a newly selected row stays on screen. A mouse press maps its y offset
 * to a row and goes through SetListIndex, so a click raises Click the same way a key does.
 */
#include "platform/forms/ListBox.h"

#include <algorithm>

#include "platform/forms/Paint.h"
#include "platform/forms/Scale.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/WindowSystem.h"

namespace forms {

int ListBox::rowHeight() const {
  MeasureDC m(font_);
  // At least 1, so the divisions in VisibleRows and OnMouse never divide by zero.
  return std::max(1, m.LineHeight());
}

int32_t ListBox::VisibleRows() const {
  RECT rc{};
  // Without a window the rect stays empty, which gives height 0 and so one row.
  if (hwnd_) win::GetClientRect(hwnd_, &rc);
  return std::max(1, rc.height() / rowHeight());
}

void ListBox::Clear() {
  ListControl::Clear();
  topIndex_ = 0;
}

// Keeps the selected row in view.
void ListBox::OnSelected() {
  // Example: with 4 visible rows and top 0, selecting row 6 sets top to 6 - 4 + 1 = 3, so rows 3
  // to 6 show.
  if (listIndex_ >= 0 && listIndex_ < topIndex_) topIndex_ = listIndex_;
  else if (listIndex_ >= topIndex_ + VisibleRows()) topIndex_ = listIndex_ - VisibleRows() + 1;
}

void ListBox::SetTopIndex(int32_t i) {
  // Clamped to 0 .. Count-1; with no items the upper bound is max(0, -1) = 0.
  topIndex_ = std::clamp(i, 0, std::max(0, items_.Count() - 1));
  Invalidate();
}

void ListBox::OnPaint(HDC dc) {
  RECT rc{};
  win::GetClientRect(hwnd_, &rc);
  FillOle(dc, rc, backColor_);
  gdi::SetBkMode(dc, gdi::TRANSPARENT);
  const int h = rowHeight();
  for (int32_t i = topIndex_, y = 0; i < items_.Count() && y < rc.bottom; ++i, y += h) {
    RECT row{0, y, rc.right, y + h};
    const bool selected = i == listIndex_;
    if (selected) FillOle(dc, row, 0x8000000D);
    gdi::SetTextColor(dc, TranslateColor(selected ? 0x8000000E : foreColor_));
    row.left += 2;
    gdi::DrawText(dc, items_.Text(i), &row, gdi::DT_SINGLELINE | gdi::DT_NOPREFIX);
  }
}

void ListBox::OnMouse(MouseInput& e) {
  if (e.kind == MouseKind::Wheel) {
    // A delta of +120 moves the top up 3 rows and -120 moves it down 3; SetTopIndex clamps the
    // result.
    SetTopIndex(topIndex_ - e.delta / 40);
    return;
  }
  if (e.kind == MouseKind::Press && e.button == vbLeftButton) {
    const int32_t row = topIndex_ + e.point.y / rowHeight();
    if (row < items_.Count()) SetListIndex(row);
  }
  e.ignore();
}

}  // namespace forms
