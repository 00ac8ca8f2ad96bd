/*
 * Keeps every menu as an in-memory item list in a process-wide map keyed by a handle counted up
 * from a fixed start, which ResetMenus empties. Edits and queries find their target through
 * Locate, which addresses an item by position in one menu or by command id searched depth-first
 * through sub-menus, so an edit by command can land in a nested menu. TrackPopupMenu and
 * TrackDropDownList get a choice from a drawn pop-up window or, in scripted runs, from the modal
 * responder, and accept it only if Selectable still finds it an enabled command item.
 */
#include <algorithm>

#include <map>

#include "platform/win/Menu.h"
#include "platform/win/MessageLoop.h"
#include "platform/win/Modal.h"
#include "platform/win/Styles.h"
#include "platform/win/WinInternal.h"

namespace win {

namespace detail {

namespace {

struct MenuData {
  std::vector<MenuItem> items;
};

struct MenuState {
  std::map<HMENU, MenuData> menus;
  // Handles come from pre-incrementing this, so the first menu gets one above the start value and
  // no handle is reused until ResetMenus restores it.
  HMENU next = 0x00300000;
};

MenuState& MS() {
  static MenuState& s = *new MenuState;  // outlives the destructors run at exit
  return s;
}

// The pointer stays valid while other menus are added, because std::map nodes do not move, but not
// after this menu is erased.
MenuData* FindMenu(HMENU m) {
  auto it = MS().menus.find(m);
  return it == MS().menus.end() ? nullptr : &it->second;
}

// The menu and index of an item by command id (searching sub-menus) or by position.
std::pair<MenuData*, int> Locate(HMENU menu, UINT item, UINT flags) {
  MenuData* d = FindMenu(menu);
  if (!d) return {nullptr, -1};
  // A position past the end fails rather than being clamped.
  if (flags & MF_BYPOSITION) {
    if (item < d->items.size()) return {d, static_cast<int>(item)};
    return {nullptr, -1};
  }
  // Depth-first: a sub-menu is searched when its entry is reached, so a matching id inside an
  // earlier sub-menu wins over a later item of the outer menu. Pop-up entries and separators never
  // match by id themselves.
  for (size_t i = 0; i < d->items.size(); ++i) {
    const MenuItem& it = d->items[i];
    if (it.subMenu) {
      auto found = Locate(it.subMenu, item, flags);
      if (found.first) return found;
    } else if (!(it.flags & MF_SEPARATOR) && it.id == item) {
      return {d, static_cast<int>(i)};
    }
  }
  return {nullptr, -1};
}

// Only the listed state bits are stored, so MF_BYPOSITION or MF_STRING passed along by InsertMenu
// or ModifyMenu never shows up in GetMenuState. A pop-up entry fails unless its sub-menu exists,
// and gets the same all-ones id that GetMenuItemID reports for sub-menus.
bool MakeItem(UINT flags, UINT idOrSubMenu, std::string_view text, MenuItem* out) {
  MenuItem it;
  it.flags = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR | MF_DEFAULT);
  if (flags & MF_POPUP) {
    if (!FindMenu(idOrSubMenu)) return false;
    it.subMenu = idOrSubMenu;
    it.id = 0xFFFFFFFFu;
  } else {
    it.id = idOrSubMenu;
  }
  if (!(flags & MF_SEPARATOR)) it.text = std::string(text);
  *out = it;
  return true;
}

}  // namespace

// Every earlier handle becomes unknown and numbering starts over.
void ResetMenus() { MS() = MenuState{}; }

// A choice counts only when it names an item a person could pick.
bool Selectable(HMENU menu, UINT id) {
  // 0 is the answer for a dismissed menu or a refused script.
  if (id == 0) return false;
  auto [d, i] = Locate(menu, id, MF_BYCOMMAND);
  if (!d) return false;
  const MenuItem& it = d->items[static_cast<size_t>(i)];
  // A pop-up entry opens a sub-menu, so it is not a command either.
  return !(it.flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR | MF_POPUP));
}

}  // namespace detail

using namespace detail;

HMENU CreatePopupMenu() {
  MenuState& s = MS();
  const HMENU h = ++s.next;
  s.menus[h] = MenuData{};
  return h;
}

BOOL DestroyMenu(HMENU menu) {
  MenuData* d = FindMenu(menu);
  if (!d) return FALSE;
  // Copied first because erasing the map entry destroys d's item vector; a sub-menu that is
  // already gone just returns FALSE.
  const auto items = d->items;
  MS().menus.erase(menu);
  for (const auto& it : items)
    if (it.subMenu) DestroyMenu(it.subMenu);
  return TRUE;
}

BOOL IsMenu(HMENU menu) { return FindMenu(menu) ? TRUE : FALSE; }

BOOL AppendMenu(HMENU menu, UINT flags, UINT idOrSubMenu, std::string_view text) {
  MenuData* d = FindMenu(menu);
  MenuItem it;
  if (!d || !MakeItem(flags, idOrSubMenu, text, &it)) return FALSE;
  d->items.push_back(std::move(it));
  return TRUE;
}

BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT idOrSubMenu, std::string_view text) {
  MenuItem it;
  if (!FindMenu(menu) || !MakeItem(flags, idOrSubMenu, text, &it)) return FALSE;
  if (flags & MF_BYPOSITION) {
    MenuData* d = FindMenu(menu);
    // Positions past the end append: with 3 items, position 10 inserts at index 3.
    const size_t at = position > d->items.size() ? d->items.size() : position;
    d->items.insert(d->items.begin() + static_cast<std::ptrdiff_t>(at), std::move(it));
    return TRUE;
  }
  // By command, the new item goes before the found one in whichever menu holds it, possibly a
  // sub-menu; an unknown id appends to the top menu.
  auto [d, i] = Locate(menu, position, MF_BYCOMMAND);
  if (!d) return AppendMenu(menu, flags, idOrSubMenu, text);
  d->items.insert(d->items.begin() + i, std::move(it));
  return TRUE;
}

BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT idOrSubMenu, std::string_view text) {
  auto [d, i] = Locate(menu, position, flags);
  MenuItem it;
  if (!d || !MakeItem(flags, idOrSubMenu, text, &it)) return FALSE;
  d->items[static_cast<size_t>(i)] = std::move(it);
  return TRUE;
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
  auto [d, i] = Locate(menu, position, flags);
  if (!d) return FALSE;
  d->items.erase(d->items.begin() + i);
  return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
  auto [d, i] = Locate(menu, position, flags);
  if (!d) return FALSE;
  // Read before erasing, since erasing invalidates the item.
  const HMENU sub = d->items[static_cast<size_t>(i)].subMenu;
  d->items.erase(d->items.begin() + i);
  if (sub) DestroyMenu(sub);
  return TRUE;
}

int GetMenuItemCount(HMENU menu) {
  MenuData* d = FindMenu(menu);
  return d ? static_cast<int>(d->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int pos) {
  MenuData* d = FindMenu(menu);
  if (!d || pos < 0 || static_cast<size_t>(pos) >= d->items.size()) return 0xFFFFFFFFu;
  return d->items[static_cast<size_t>(pos)].subMenu ? 0xFFFFFFFFu : d->items[static_cast<size_t>(pos)].id;
}

HMENU GetSubMenu(HMENU menu, int pos) {
  MenuData* d = FindMenu(menu);
  // 0 both for a bad position and for a plain command item.
  if (!d || pos < 0 || static_cast<size_t>(pos) >= d->items.size()) return 0;
  return d->items[static_cast<size_t>(pos)].subMenu;
}

std::string GetMenuString(HMENU menu, UINT item, UINT flags) {
  auto [d, i] = Locate(menu, item, flags);
  return d ? d->items[static_cast<size_t>(i)].text : std::string();
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  auto [d, i] = Locate(menu, item, flags);
  return d ? d->items[static_cast<size_t>(i)].flags : 0xFFFFFFFFu;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
  auto [d, i] = Locate(menu, item, flags);
  if (!d) return 0xFFFFFFFFu;
  MenuItem& it = d->items[static_cast<size_t>(i)];
  // Only the MF_CHECKED bit of flags is applied, and only the previous MF_CHECKED bit is returned.
  const DWORD old = it.flags & MF_CHECKED;
  it.flags = (it.flags & ~MF_CHECKED) | (flags & MF_CHECKED);
  return old;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags) {
  auto [d, i] = Locate(menu, item, flags);
  if (!d) return static_cast<BOOL>(-1);
  MenuItem& it = d->items[static_cast<size_t>(i)];
  // Passing neither MF_GRAYED nor MF_DISABLED clears both, which enables the item.
  const BOOL old = static_cast<BOOL>(it.flags & (MF_GRAYED | MF_DISABLED));
  it.flags = (it.flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  return old;
}

std::vector<MenuItem> GetMenuItems(HMENU menu) {
  MenuData* d = FindMenu(menu);
  return d ? d->items : std::vector<MenuItem>{};
}

namespace {

// Runs a pop-up menu window, or asks the test's responder when modal
// answers are scripted. Returns the chosen command or 0.
UINT RunOrScriptMenu(HMENU menu, UINT flags, POINT at, HWND owner, int width, UINT current, const char* what) {
  if (!ModalAnswersScripted()) return RunPopupMenuWindow(menu, flags, at, owner, width, current);
  UINT choice = 0;
  ModalResponder* r = GetModalResponder();
  // No responder, or one that declines, is reported and counts as a dismissal.
  if (!r || !r->onPopupMenu(menu, owner, at, &choice)) {
    ReportUnexpectedModal(std::string(what) + " for " + DescribeWindow(owner));
    choice = 0;
  }
  return choice;
}

}  // namespace

UINT TrackDropDownList(HMENU menu, int x, int y, int width, UINT current, HWND owner) {
  if (!IsMenu(menu)) return 0;
  const UINT choice =
      RunOrScriptMenu(menu, TPM_LEFTALIGN, POINT{x, y}, owner, std::max(1, width), current, "drop-down list");
  return Selectable(menu, choice) ? choice : 0;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  if (!IsMenu(menu)) return FALSE;
  if (owner) SendMessage(owner, WM_INITMENUPOPUP, static_cast<WPARAM>(menu), 0);
  // Checked again because the owner's WM_INITMENUPOPUP handler may have destroyed the menu.
  if (!IsMenu(menu)) return FALSE;
  UINT choice = RunOrScriptMenu(menu, flags, POINT{x, y}, owner, 0, 0, "pop-up menu");
  // Checked after the run, since items can change while it runs and a responder can name any id.
  if (!Selectable(menu, choice)) choice = 0;
  // The id travels in the BOOL and no WM_COMMAND is posted.
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(choice);
  // Posted rather than sent, so the owner sees the command on a later pump pass, after this call
  // has returned.
  if (choice && owner && !(flags & TPM_NONOTIFY)) PostMessage(owner, WM_COMMAND, choice, 0);
  return choice ? TRUE : FALSE;
}

}  // namespace win
