// Pop-up menus. TrackPopupMenu runs a modal loop: on a display a person picks
// an item from a drawn pop-up window; in headless runs the modal responder
// picks it (see Modal.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/WinTypes.h"

namespace win {

using namespace win32;

HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);  // also destroys its sub-menus
BOOL IsMenu(HMENU menu);
// flags: MF_STRING, MF_SEPARATOR, MF_POPUP (idOrSubMenu is an HMENU),
// MF_GRAYED, MF_DISABLED, MF_CHECKED. Text is UTF-8; "&" marks a mnemonic.
BOOL AppendMenu(HMENU menu, UINT flags, UINT idOrSubMenu, std::string_view text);
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT idOrSubMenu, std::string_view text);
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT idOrSubMenu, std::string_view text);
// MF_BYCOMMAND or MF_BYPOSITION. DeleteMenu destroys a removed sub-menu,
// RemoveMenu does not.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
int GetMenuItemCount(HMENU menu);       // -1 for no menu
UINT GetMenuItemID(HMENU menu, int pos);  // -1 (0xFFFFFFFF) for a sub-menu or a bad position
HMENU GetSubMenu(HMENU menu, int pos);
std::string GetMenuString(HMENU menu, UINT item, UINT flags);
UINT GetMenuState(HMENU menu, UINT item, UINT flags);  // MF_* bits, -1 when absent
// Return the previous state (MF_CHECKED / MF_GRAYED bits), -1 when absent.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags);

// One entry as a responder or a drawn pop-up sees it.
struct MenuItem {
  UINT id = 0;
  UINT flags = 0;
  std::string text;
  HMENU subMenu = 0;
};
std::vector<MenuItem> GetMenuItems(HMENU menu);

// Shows the menu at a screen point and waits until an item is chosen or the
// menu is dismissed. With TPM_RETURNCMD the result is the chosen id (0 when
// dismissed); otherwise the result is TRUE when an item was chosen, and
// WM_COMMAND(id) is posted to owner unless TPM_NONOTIFY. Disabled, grayed
// and separator items cannot be chosen. owner gets WM_INITMENUPOPUP first.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* unused);
// The drop-down list of a combo box: the menu's items as one column at
// least `width` pixels wide under the screen point, the item with command
// id `current` marked. Returns the chosen command id, 0 when dismissed.
// Scripted like a pop-up menu in tests.
UINT TrackDropDownList(HMENU menu, int x, int y, int width, UINT current, HWND owner);

}  // namespace win
