// Units of the control framework: scale modes, twips and pixels, and the
// colour values that may name a system colour.
#pragma once

#include <cstdint>

#include "platform/base/WinTypes.h"

namespace forms {

using namespace win32;

enum ScaleModeConstants : int16_t {
  vbUser = 0,
  vbTwips = 1,
  vbPoints = 2,
  vbPixels = 3,
  vbInches = 5,
  vbMillimeters = 6,
  vbCentimeters = 7,
};

inline constexpr int kTwipsPerPixel = 15;

// Twips of one unit of a scale mode; user scales and unknown modes count as twips.
double TwipsPerUnit(int16_t scaleMode);
double UnitsToPixels(double v, int16_t scaleMode);
double PixelsToUnits(double px, int16_t scaleMode);
// A value in units as whole pixels, halves to even; out-of-range values clamp.
int ToPixelInt(double v, int16_t scaleMode);

// OLE colours: the high bit marks a system colour index in the low byte
// (&H8000000F is the button face). Resolved when drawing.
inline constexpr uint32_t kSysColorFlag = 0x80000000u;
inline constexpr uint32_t vbButtonFace = 0x8000000Fu;
inline constexpr uint32_t vbButtonText = 0x80000012u;
inline constexpr uint32_t vbWindowBackground = 0x80000005u;
inline constexpr uint32_t vbWindowText = 0x80000008u;
COLORREF TranslateColor(uint32_t oleColor);

// Real-to-integer rule of the framework: nearest, halves to even, clamped.
int32_t RoundI4(double v);

}  // namespace forms
