// Menus of forms and user controls, shown as pop-up menus: items with a
// caption ("-" makes a separator), enabled, checked and visible states,
// sub-items, and a Click event for the chosen item.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/base/WinTypes.h"
#include "platform/forms/Event.h"

namespace forms {

class Menu {
 public:
  explicit Menu(std::string caption = {}) : caption_(std::move(caption)) {}

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string c) { caption_ = std::move(c); }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v) { enabled_ = v; }
  bool Checked() const { return checked_; }
  void SetChecked(bool v) { checked_ = v; }
  bool Visible() const { return visible_; }
  void SetVisible(bool v) { visible_ = v; }

  Menu& Add(std::string caption);
  // Unloads sub-item i (from 0); nothing when there is none.
  void RemoveItem(size_t i);
  const std::vector<std::unique_ptr<Menu>>& Items() const { return items_; }
  Menu* Item(size_t i) const { return i < items_.size() ? items_[i].get() : nullptr; }

  Event<> Click;

  // Shows the visible sub-items at a screen point and raises the chosen
  // item's Click. Returns the chosen item or null.
  Menu* Popup(win32::HWND owner, win32::POINT screen);

 private:
  std::string caption_;
  bool enabled_ = true, checked_ = false, visible_ = true;
  std::vector<std::unique_ptr<Menu>> items_;
};

}  // namespace forms
