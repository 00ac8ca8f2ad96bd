/*
 * Implements the combo box. text_ holds what the field shows and listIndex_ the chosen item.
 * OnSelected copies the chosen item's text into text_. Style 2 only takes text that is an item's
 * text, while style 0 takes any text and points listIndex_ at the matching item, if there is one.
 * The list drops down as a pop-up menu whose command ids are item indexes plus one, so that zero
 * is free to mean no choice. The mouse, the wheel and keys end in DropDown or SetListIndex.
 */
#include "platform/forms/ComboBox.h"

#include <algorithm>

#include "platform/forms/Paint.h"
#include "platform/forms/Scale.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/WindowSystem.h"

namespace forms {

namespace {
constexpr int kButtonWidth = 16;
}

DWORD ComboBox::WindowExStyle() const { return win::WS_EX_CLIENTEDGE; }

void ComboBox::OnSelectionRemoved() {
  // A drop-down list shows nothing once its selection goes, while style 0 keeps the typed text.
  if (style_ == vbComboDropdownList) text_.clear();
}

void ComboBox::Clear() {
  ListControl::Clear();
  text_.clear();
}

// A listIndex_ of -1 gives an empty field.
void ComboBox::OnSelected() { text_ = listIndex_ >= 0 ? items_.Text(listIndex_) : std::string(); }

void ComboBox::SetText(std::string t) {
  if (style_ == vbComboDropdownList) {
    const int32_t i = items_.Find(t);
    // Empty text is allowed: Find then fails and SetListIndex(-1) clears the selection.
    if (i < 0 && !t.empty()) throw automation::Error(383, "ComboBox", "'Text' property is read-only");
    SetListIndex(i);
    return;
  }
  // The same text raises no Change.
  if (t == text_) return;
  text_ = std::move(t);
  // listIndex_ is set directly, to the matching item or to -1.
  listIndex_ = items_.Find(text_);
  Invalidate();
  Change();
}

void ComboBox::DropDown() {
  // With no window or an empty list, nothing opens and DropDownEvent is not raised.
  if (!hwnd_ || items_.Count() == 0) return;
  DropDownEvent();
  HMENU menu = win::CreatePopupMenu();
  // Item 0 becomes command id 1, and so on, so the menu's 0 stays free to mean no choice.
  for (int32_t i = 0; i < items_.Count(); ++i)
    win::AppendMenu(menu, win::MF_STRING | (i == listIndex_ ? win::MF_CHECKED : 0), static_cast<UINT>(i + 1),
                    items_.Text(i));
  RECT wr;
  win::GetWindowRect(hwnd_, &wr);
  // listIndex_ + 1 marks the selected entry, or is 0 when nothing is selected.
  const auto chosen = static_cast<int32_t>(
      win::TrackDropDownList(menu, wr.left, wr.bottom, wr.width(), static_cast<UINT>(listIndex_ + 1), hwnd_));
  win::DestroyMenu(menu);
  // A result of 0 (the menu was dismissed) or an id out of range leaves the selection as it was.
  if (chosen > 0 && chosen <= items_.Count()) SetListIndex(chosen - 1);
}

void ComboBox::OnPaint(HDC dc) {
  RECT rc{};
  win::GetClientRect(hwnd_, &rc);
  FillOle(dc, rc, backColor_);
  RECT textRect{2, 0, rc.right - kButtonWidth, rc.bottom};
  // A focused drop-down list shows its text on the highlight colour.
  if (win::GetFocus() == hwnd_ && style_ == vbComboDropdownList) {
    FillOle(dc, textRect, 0x8000000D);
    gdi::SetTextColor(dc, TranslateColor(0x8000000E));
  } else {
    gdi::SetTextColor(dc, TranslateColor(Enabled() ? foreColor_ : 0x80000011));
  }
  gdi::SetBkMode(dc, gdi::TRANSPARENT);
  textRect.left += 1;
  gdi::DrawText(dc, text_, &textRect, gdi::DT_SINGLELINE | gdi::DT_VCENTER | gdi::DT_NOPREFIX);
  RECT button{rc.right - kButtonWidth, 0, rc.right, rc.bottom};
  FillOle(dc, button, 0x8000000F);
  gdi::DrawEdge(dc, &button, gdi::EDGE_RAISED, gdi::BF_RECT);
  // The arrow is a triangle 8 wide and 4 high, centred in the button; a field 100 wide puts the
  // button at 84 to 100 and the tip at x 92.
  const int cx = button.left + kButtonWidth / 2, cy = rc.bottom / 2;
  const POINT arrow[] = {{cx - 4, cy - 2}, {cx + 4, cy - 2}, {cx, cy + 2}};
  gdi::SelectObject(dc, gdi::GetStockObject(gdi::BLACK_BRUSH));
  gdi::SelectObject(dc, gdi::GetStockObject(gdi::NULL_PEN));
  gdi::Polygon(dc, arrow, 3);
  gdi::SelectObject(dc, gdi::GetStockObject(gdi::NULL_BRUSH));
  gdi::SelectObject(dc, gdi::GetStockObject(gdi::BLACK_PEN));
}

void ComboBox::OnMouse(MouseInput& e) {
  if (e.kind == MouseKind::Press && e.button == vbLeftButton) {
    PassOn(hwnd_, e);  // MouseDown first
    RECT rc{};
    win::GetClientRect(hwnd_, &rc);
    // A press in the rightmost 16 pixels counts as a press on the button.
    const bool onButton = e.point.x >= rc.right - kButtonWidth;
    if (style_ == vbComboDropdownList || onButton) {
      // Any capture the field holds is released before the menu opens.
      if (win::GetCapture() == hwnd_) win::ReleaseCapture();
      DropDown();
    }
    return;
  }
  if (e.kind == MouseKind::Wheel) {
    // A notch picks the entry above or below.
    const int32_t to = std::clamp<int32_t>(listIndex_ - e.notches, 0, items_.Count() - 1);
    if (e.notches && items_.Count() > 0 && to != listIndex_) SetListIndex(to);
    return;
  }
  e.ignore();
}

void ComboBox::OnKey(KeyInput& e) {
  // Windows virtual key codes for F1 to F12 are consecutive, so F1 + 3 is F4.
  constexpr int kF4 = win::VK_F1 + 3;
  const bool alt = (CurrentShiftState() & vbAltMask) != 0;
  // Key releases and all other keys go to the list's own key handling.
  if (!e.down || !(e.vk == kF4 || (alt && (e.vk == win::VK_DOWN || e.vk == win::VK_UP))))
    return ListControl::OnKey(e);
  PassOn(hwnd_, e);  // KeyDown first
  DropDown();
}

void ComboBox::OnChar(CharInput& e) {
  // Style 0 lets typed characters pass without searching the items.
  if (style_ == vbComboDropdownList) ListControl::OnChar(e);
  else e.ignore();
}

void ComboBox::OnFocus(FocusInput& e) {
  Invalidate();  // the chosen text shows selected with the focus
  e.ignore();
}

}  // namespace forms
