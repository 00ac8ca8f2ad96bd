// Mouse pointers: stock cursors, cursors made from pictures (pixels and a hot
// spot), the cursor set for the window under the pointer, and an override for
// the whole program (the hourglass while it is busy).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/WinTypes.h"

namespace win {

using namespace win32;

// The image of a cursor: width x height pixels as 0xAARRGGBB words, top row
// first, and the hot spot. Stock cursors have no image (the display draws its
// own pointer for them).
struct CursorImage {
  int width = 0;
  int height = 0;
  POINT hotSpot;
  std::vector<uint32_t> argb;
};

// instance must be 0; name is an IDC_* number. 0 for an unknown name.
HCURSOR LoadCursor(HANDLE instance, int name);
// Makes a cursor from a picture; 0 for a bad image (sizes 1..256, pixel count
// matching, hot spot inside).
HCURSOR CreateCursorFromImage(const CursorImage& image);
BOOL DestroyCursor(HCURSOR cursor);  // stock cursors are never destroyed
// The image of a custom cursor, null for stock and unknown ones.
const CursorImage* GetCursorImage(HCURSOR cursor);
// The IDC_* number of a stock cursor, 0 otherwise.
int GetStockCursorId(HCURSOR cursor);

// Sets the pointer shape; returns the previous one. 0 hides the pointer.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// A cursor that wins over every window's own while set; 0 ends it.
void SetOverrideCursor(HCURSOR cursor);
HCURSOR GetOverrideCursor();
// What the display shows now: the override cursor, else the set one.
HCURSOR GetShownCursor();

}  // namespace win
