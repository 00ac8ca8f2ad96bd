// Mouse pointers in the core protocol alone: the X cursor font's shapes and
// two-colour pictures. Made through the connection's XCB side, so the X
// library does not load its cursor-theme library (and the rendering and
// fixes libraries it needs) for them.
#pragma once

#include <cstdint>

#include "platform/win/Cursor.h"

struct xcb_connection_t;

namespace present {

// A shape of the cursor font (XC_*); 0 when it cannot be made.
uint32_t MakeFontCursor(xcb_connection_t* c, unsigned shape);
// The picture's opaque pixels (alpha at least half), dark ones black and
// light ones white; the rest shows what is below. 0 for an empty picture.
uint32_t MakeTwoColourCursor(xcb_connection_t* c, uint32_t root, const win::CursorImage& img);
void FreeCursor(xcb_connection_t* c, uint32_t cursor);

}  // namespace present
