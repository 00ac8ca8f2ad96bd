// Playing a floor plan (a placeable metafile) into a rectangle of a device
// context.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/pictures/Picture.h"

namespace kevor::MOD_DIB {

// Plays the metafile of `picture` with its drawing mapped onto the rectangle
// of Width x Height pixels at (X, Y): window and viewport extents are both
// (Width, Height), so the window settings the metafile makes while it plays
// fit it into that rectangle. The device context's mapping is restored after.
// A picture that is no metafile, or a size that does not convert, draws
// nothing.
void PlayMetafileAt(win32::HDC hDC, float X, float Y, float Width, float Height, const pictures::Picture& Picture);

}  // namespace kevor::MOD_DIB
