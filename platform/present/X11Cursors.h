// Mouse pointers made through the connection's XCB side, so the X library
// does not load its cursor-theme library (and the rendering and fixes
// libraries it needs) for them: the X cursor font's shapes, pictures in
// colour through the render extension, whose XCB library is loaded at the
// first such pointer, and two-colour pictures where the server lacks it.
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
// The server's 32-bit ARGB picture format for pointers (render extension 0.5
// or later); 0 where there is none or its library cannot be loaded. Asks the
// server: look it up once a connection.
uint32_t ArgbCursorFormat(xcb_connection_t* c);
// The picture in colour, alpha blended over what is below; 0 for an empty
// picture or a format of 0.
uint32_t MakeColourCursor(xcb_connection_t* c, uint32_t root, uint32_t format, const win::CursorImage& img);
void FreeCursor(xcb_connection_t* c, uint32_t cursor);

}  // namespace present
