// The pictures the widgets carry as resources of the control library: the
// brushed-metal panel background "METAL", the status bar's metal strip and
// hourglass icon, the slider's knob and holder texture, the colour picker's
// scale and the pointing-hand pointer. All are drawn by code here and handed
// out as the bytes of ordinary picture files, made once per process.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/WinTypes.h"

namespace kevor::widgets::resources {

// Placeable metafile, 155 x 400 units at 96 per inch: one 8-bit bitmap.
const std::vector<uint8_t>& Metal();
// Placeable metafile, 157 x 30: a strip of the same metal.
const std::vector<uint8_t>& StateBarStrip();
// Placeable metafile, 20 x 216: rows 0-17 white, row 18 near black, then a
// hue scale from red through magenta, blue, cyan, green and yellow to red.
const std::vector<uint8_t>& ColorScale();
// The colour of one row of that scale (0x00BBGGRR).
win32::COLORREF ColorScaleRow(int row);
// Bitmap files: the 21 x 21 slider knob and the 59 x 142 holder texture.
const std::vector<uint8_t>& Knob();
const std::vector<uint8_t>& HolderTexture();
// A 32 x 32 monochrome cursor: a pointing hand with its hot spot at (13, 9).
const std::vector<uint8_t>& HandCursor();
inline constexpr win32::POINT kHandHotSpot{13, 9};
// An icon of an hourglass in front of a window: 16, 32 and 48 pixels, each
// in 16 and in 256 colours.
const std::vector<uint8_t>& Hourglass();

}  // namespace kevor::widgets::resources
