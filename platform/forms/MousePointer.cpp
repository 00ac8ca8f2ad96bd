/*
 * Turns pointer numbers into cursors and applies them on WM_SETCURSOR or across the whole program.
 * Stock numbers map to system cursor ids. The custom number builds a cursor from a picture's icon
 * or image and caches it per picture handle. HandleSetCursor updates tooltip tracking first, then
 * chooses among the pointer's cursor, the window's fallback and the arrow. The program-wide
 * pointer is stored separately and passed to SetOverrideCursor.
 */
#include "platform/forms/MousePointer.h"

#include <map>

#include "platform/forms/ToolTips.h"
#include "platform/win/Cursor.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"
#include "platform/win/Styles.h"

namespace forms {

namespace {

// Numbers not listed, 0 among them, give 0, which CursorForPointer reads as no stock cursor.
int StockId(int16_t pointer) {
  switch (pointer) {
    case 1: return win::IDC_ARROW;
    case 2: return win::IDC_CROSS;
    case 3: return win::IDC_IBEAM;
    case 4: return win::IDC_ARROW;
    case 5: return win::IDC_SIZEALL;
    case 6: return win::IDC_SIZENESW;
    case 7: return win::IDC_SIZENS;
    case 8: return win::IDC_SIZENWSE;
    case 9: return win::IDC_SIZEWE;
    case 10: return win::IDC_UPARROW;
    case 11: return win::IDC_WAIT;
    case 12: return win::IDC_NO;
    case 13: return win::IDC_APPSTARTING;
    case 14: return win::IDC_HELP;
    case 15: return win::IDC_SIZEALL;
    default: return 0;
  }
}

// Custom cursors live as long as the picture they were made from; keyed by
// the picture's handle, which is unique while the picture lives.
std::map<uint32_t, std::pair<std::weak_ptr<pictures::Picture>, win32::HCURSOR>>& Custom() {
  static std::map<uint32_t, std::pair<std::weak_ptr<pictures::Picture>, win32::HCURSOR>> m;
  return m;
}

win32::HCURSOR CustomCursor(const std::shared_ptr<pictures::Picture>& icon) {
  if (!icon || icon->Type() == pictures::PICTYPE_NONE) return 0;
  auto& m = Custom();
  auto it = m.find(icon->Handle());
  if (it != m.end()) {
    // A cache hit counts only while the same picture still owns the entry. If the handle now
    // belongs to a dead or a different picture, the old cursor is destroyed and a new one is
    // built.
    if (it->second.first.lock() == icon) return it->second.second;
    win::DestroyCursor(it->second.second);
    m.erase(it);
  }
  win::CursorImage ci;
  if (const auto* set = icon->Icon()) {
    // From an icon set, the entry that best fits 32 by 32 is used with its hot spot; a plain image
    // sets no hot spot.
    const auto* best = set->best(32, 32);
    if (!best) return 0;
    ci.width = best->image.width();
    ci.height = best->image.height();
    ci.hotSpot = best->hotSpot;
    ci.argb = best->image.pixels();
  } else if (auto img = icon->ToImage()) {
    ci.width = img->width();
    ci.height = img->height();
    ci.argb = img->pixels();
  } else {
    return 0;
  }
  const win32::HCURSOR c = win::CreateCursorFromImage(ci);
  // A failed cursor creation is not cached, so the next call tries again.
  if (c) m[icon->Handle()] = {icon, c};
  return c;
}

int16_t& ScreenPointer() {
  static int16_t p = 0;
  return p;
}

}  // namespace

win32::HCURSOR CursorForPointer(int16_t pointer, const std::shared_ptr<pictures::Picture>& icon) {
  if (pointer == vbCustom) return CustomCursor(icon);
  const int id = StockId(pointer);
  return id ? win::LoadCursor(0, id) : 0;
}

win32::LRESULT HandleSetCursor(win32::HWND hwnd, win32::WPARAM wParam, win32::LPARAM lParam, int16_t pointer,
                               const std::shared_ptr<pictures::Picture>& icon, win32::HCURSOR fallback,
                               std::string_view toolTip) {
  // The high word of lParam is the mouse message that caused WM_SETCURSOR; a button press is
  // passed on to the tooltip tracking.
  const win32::UINT mouseMsg = win32::HIWORD(static_cast<uint32_t>(lParam));
  TrackToolTip(hwnd, toolTip,
               mouseMsg == win::WM_LBUTTONDOWN || mouseMsg == win::WM_RBUTTONDOWN || mouseMsg == win::WM_MBUTTONDOWN);
  // Outside the client area, such as over borders or the caption, the default procedure chooses
  // the cursor.
  if (static_cast<int16_t>(win32::LOWORD(static_cast<uint32_t>(lParam))) != win::HTCLIENT)
    return win::DefWindowProc(hwnd, win::WM_SETCURSOR, wParam, lParam);
  const win32::HCURSOR c = CursorForPointer(pointer, icon);
  win::SetCursor(c ? c : (fallback ? fallback : win::LoadCursor(0, win::IDC_ARROW)));
  // Returning TRUE tells Windows the cursor is set and stops further processing.
  return win32::TRUE;
}

void SetScreenMousePointer(int16_t pointer, const std::shared_ptr<pictures::Picture>& icon) {
  ScreenPointer() = pointer;
  win::SetOverrideCursor(pointer ? CursorForPointer(pointer, icon) : 0);
}

int16_t ScreenMousePointer() { return ScreenPointer(); }

}  // namespace forms
