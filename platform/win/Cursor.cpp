/*
 * Cursor handles are plain numbers: a stock cursor is a base plus its IDC_* number, and a custom
 * cursor gets the next number above a second base, with its image kept in a map. One lazily
 * created state holds those images, the cursor chosen by SetCursor and a program-wide override.
 * The cursor shown is the override when it is nonzero, else the chosen one. Calls that may change
 * it tell the installed display through Shown().
 */
#include <map>

#include "platform/win/Cursor.h"
#include "platform/win/Display.h"
#include "platform/win/Styles.h"
#include "platform/win/WinInternal.h"

namespace win {

namespace detail {

namespace {

// Stock handles are this base plus the IDC_* number, so GetStockCursorId recovers the number by
// subtraction.
constexpr HCURSOR kStockBase = 0x00100000;
// The first custom handle is this base plus one, because CreateCursorFromImage pre-increments
// next.
constexpr HCURSOR kCustomBase = 0x00200000;

struct CursorState {
  std::map<HCURSOR, CursorImage> custom;
  HCURSOR next = kCustomBase;
  HCURSOR current = kStockBase + IDC_ARROW;
  // 0 means no override, so GetShownCursor falls back to current.
  HCURSOR override = 0;
};

CursorState& CS() {
  static CursorState& s = *new CursorState;  // outlives the destructors run at exit
  return s;
}

bool IsStockId(int id) {
  switch (id) {
    case IDC_ARROW: case IDC_IBEAM: case IDC_WAIT: case IDC_CROSS: case IDC_UPARROW:
    case IDC_SIZENWSE: case IDC_SIZENESW: case IDC_SIZEWE: case IDC_SIZENS: case IDC_SIZEALL:
    case IDC_NO: case IDC_HAND: case IDC_APPSTARTING: case IDC_HELP:
      return true;
    default:
      return false;
  }
}

// With no display installed, nothing is told.
void Shown() {
  if (Display* d = GetDisplay()) d->cursorChanged(GetShownCursor());
}

}  // namespace

// Drops every custom image, restarts handle numbering and sets the arrow again, without telling
// the display.
void ResetCursors() { CS() = CursorState{}; }

}  // namespace detail

using namespace detail;

HCURSOR LoadCursor(HANDLE instance, int name) {
  // For example, LoadCursor(0, IDC_HAND) gives kStockBase + IDC_HAND; any other instance fails.
  if (instance != 0 || !IsStockId(name)) return 0;
  return kStockBase + static_cast<HCURSOR>(name);
}

HCURSOR CreateCursorFromImage(const CursorImage& image) {
  if (image.width < 1 || image.height < 1 || image.width > 256 || image.height > 256) return 0;
  if (image.argb.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height)) return 0;
  if (image.hotSpot.x < 0 || image.hotSpot.y < 0 || image.hotSpot.x >= image.width || image.hotSpot.y >= image.height)
    return 0;
  CursorState& s = CS();
  // Handles are never reused within a run, even after DestroyCursor.
  const HCURSOR h = ++s.next;
  s.custom[h] = image;
  return h;
}

BOOL DestroyCursor(HCURSOR cursor) {
  CursorState& s = CS();
  // Stock and unknown handles are not in the map, so erase finds nothing and they fail here.
  if (!s.custom.erase(cursor)) return FALSE;
  if (s.current == cursor) s.current = 0;
  if (s.override == cursor) s.override = 0;
  // The display is told on every successful destroy, whether or not that cursor was shown.
  Shown();
  return TRUE;
}

const CursorImage* GetCursorImage(HCURSOR cursor) {
  auto it = CS().custom.find(cursor);
  return it == CS().custom.end() ? nullptr : &it->second;
}

int GetStockCursorId(HCURSOR cursor) {
  if (cursor <= kStockBase) return 0;
  const int id = static_cast<int>(cursor - kStockBase);
  return IsStockId(id) ? id : 0;
}

HCURSOR SetCursor(HCURSOR cursor) {
  CursorState& s = CS();
  const HCURSOR old = s.current;
  // A nonzero handle that is neither stock nor live custom is ignored, and the current one is
  // still returned. 0 is accepted and hides the pointer.
  if (cursor && !GetStockCursorId(cursor) && !GetCursorImage(cursor)) return old;
  s.current = cursor;
  if (old != cursor) Shown();
  return old;
}

HCURSOR GetCursor() { return CS().current; }

void SetOverrideCursor(HCURSOR cursor) {
  // Setting the same value again sends the display nothing.
  if (CS().override == cursor) return;
  CS().override = cursor;
  Shown();
}

HCURSOR GetOverrideCursor() { return CS().override; }

HCURSOR GetShownCursor() { return CS().override ? CS().override : CS().current; }

}  // namespace win
