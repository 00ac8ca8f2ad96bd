// The combo box: a field showing the selected item and a button that drops
// the item list down (style 2, a drop-down list, opens from anywhere on the
// field). Click whenever ListIndex changes, by the user or by code.
#pragma once

#include "platform/forms/Control.h"
#include "platform/forms/ListItems.h"

namespace forms {

inline constexpr int16_t vbComboDropdown = 0;
inline constexpr int16_t vbComboDropdownList = 2;

class ComboBox : public Control {
 public:
  std::string TypeName() const override { return "ComboBox"; }

  int16_t Style() const { return style_; }
  void SetStyle(int16_t s) { style_ = s; }
  ListItems& Items() { return items_; }
  const ListItems& Items() const { return items_; }
  void AddItem(std::string text, std::optional<int32_t> index = {});
  void RemoveItem(int32_t index);
  void Clear();
  int32_t ListCount() const { return items_.Count(); }
  std::string List(int32_t index) const { return items_.Text(index); }
  int32_t NewIndex() const { return items_.NewIndex(); }
  int32_t ListIndex() const { return listIndex_; }
  void SetListIndex(int32_t i);
  const std::string& Text() const { return text_; }
  // Style 2 takes only the text of an item (error 383 otherwise).
  void SetText(std::string t);
  bool Sorted() const { return items_.Sorted(); }
  void SetSorted(bool v) { items_.SetSorted(v); }
  uint32_t BackColor() const { return backColor_; }
  void SetBackColor(uint32_t c) { backColor_ = c; Invalidate(); }
  uint32_t ForeColor() const { return foreColor_; }
  void SetForeColor(uint32_t c) { foreColor_ = c; Invalidate(); }

  // Drops the list down (a pop-up menu of the items) and takes the choice.
  void DropDown();

  Event<> Change;
  Event<> DropDownEvent;

  LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  const char* WindowClass() const override { return "FormsComboBox"; }
  DWORD WindowExStyle() const override;
  void OnPaint(HDC dc) override;
  void OnLeftClick() override {}

 private:
  ListItems items_;
  int16_t style_ = vbComboDropdown;
  int32_t listIndex_ = -1;
  std::string text_;
  uint32_t backColor_ = 0x80000005;
  uint32_t foreColor_ = 0x80000008;
};

}  // namespace forms
