// Drawing a picture with transparent parts: the mask clears what the picture
// covers (AND), then the colours go in (XOR over black), as icons are drawn.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/pictures/Image.h"

namespace pictures {

// The two passes of a transparent picture, built once per picture.
struct MaskedImage {
  Image mask;    // black where opaque, white where transparent (alpha below half)
  Image colour;  // the colours with transparent pixels black
  static MaskedImage From(const Image& img);
};

// Stretches the source rectangle (pixels of the picture, top-down) onto the
// destination. A negative destination extent mirrors that axis.
void DrawImage(win32::HDC dc, const Image& img, int x, int y, int cx, int cy, int sx, int sy, int sw, int sh,
               win32::DWORD rop);
void DrawMasked(win32::HDC dc, const MaskedImage& m, int x, int y, int cx, int cy, int sx, int sy, int sw, int sh);

}  // namespace pictures
