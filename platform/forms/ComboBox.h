// The combo box: a field showing the selected item and a button that drops
// the item list down (style 2, a drop-down list, opens from anywhere on the
// field). Click whenever ListIndex changes, by the user or by code.
#pragma once

#include "platform/forms/ListControl.h"

namespace forms {

inline constexpr int16_t vbComboDropdown = 0;
inline constexpr int16_t vbComboDropdownList = 2;

class ComboBox : public ListControl {
 public:
  std::string TypeName() const override { return "ComboBox"; }

  int16_t Style() const { return style_; }
  void SetStyle(int16_t s) { style_ = s; }
  void Clear() override;
  const std::string& Text() const { return text_; }
  // Style 2 takes only the text of an item (error 383 otherwise).
  void SetText(std::string t);

  // Drops the list down (a pop-up menu of the items) and takes the choice.
  void DropDown();

  Event<> Change;
  Event<> DropDownEvent;

 protected:
  const char* WindowClass() const override { return "FormsComboBox"; }
  DWORD WindowExStyle() const override;
  void OnPaint(HDC dc) override;
  void OnSelected() override;
  void OnSelectionRemoved() override;
  void OnMouse(MouseInput& e) override;
  void OnFocus(FocusInput& e) override;
  // Alt+Down, Alt+Up and F4 drop the list down.
  void OnKey(KeyInput& e) override;
  // Only the drop-down list finds entries by typed letters.
  void OnChar(CharInput& e) override;

 private:
  int16_t style_ = vbComboDropdown;
  std::string text_;
};

}  // namespace forms
