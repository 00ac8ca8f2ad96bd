/*
 * Holds a tree of menu items owned through unique_ptr and shows it as a native pop-up menu. Popup
 * builds a fresh native menu each time and numbers the leaf items into a map. It lets the user
 * choose, destroys the native menu, and then raises Click on the chosen item.
 */
#include "platform/forms/Menu.h"

#include <map>

#include "platform/win/Menu.h"
#include "platform/win/Styles.h"

namespace forms {

Menu& Menu::Add(std::string caption) {
  items_.push_back(std::make_unique<Menu>(std::move(caption)));
  return *items_.back();
}

void Menu::RemoveItem(size_t i) {
  if (i < items_.size()) items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
}

namespace {

win32::HMENU Build(const Menu& m, std::map<win32::UINT, Menu*>& ids) {
  win32::HMENU h = win::CreatePopupMenu();
  for (const auto& item : m.Items()) {
    if (!item->Visible()) continue;
    // Separators get no command id, so they can never come back as a choice.
    if (item->Caption() == "-") {
      win::AppendMenu(h, win::MF_SEPARATOR, 0, "");
      continue;
    }
    win32::UINT flags = win::MF_STRING;
    if (!item->Enabled()) flags |= win::MF_GRAYED;
    if (item->Checked()) flags |= win::MF_CHECKED;
    if (!item->Items().empty()) {
      // Items with sub-items become submenus without an id, so only leaf items can be chosen.
      win::AppendMenu(h, flags | win::MF_POPUP, Build(*item, ids), item->Caption());
      continue;
    }
    // Ids start at 1 and grow with the shared map across nested menus, so they are unique within
    // one pop-up and 0 stays free for a dismissed menu.
    const win32::UINT id = static_cast<win32::UINT>(ids.size() + 1);
    ids[id] = item.get();
    win::AppendMenu(h, flags, id, item->Caption());
  }
  return h;
}

}  // namespace

Menu* Menu::Popup(win32::HWND owner, win32::POINT screen) {
  std::map<win32::UINT, Menu*> ids;
  win32::HMENU h = Build(*this, ids);
  const auto chosen = static_cast<win32::UINT>(
      win::TrackPopupMenu(h, win::TPM_RETURNCMD | win::TPM_NONOTIFY, screen.x, screen.y, 0, owner, nullptr));
  win::DestroyMenu(h);
  auto it = ids.find(chosen);
  if (it == ids.end()) return nullptr;
  // Click runs only after the native menu has been destroyed.
  it->second->Click();
  return it->second;
}

}  // namespace forms
