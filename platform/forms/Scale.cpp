/*
 * Converts between the framework's scale modes, twips and pixels, applies its rounding rule, and
 * turns OLE colours into GDI colours.
 */
#include "platform/forms/Scale.h"

#include <cmath>
#include <limits>

#include "platform/gdi/Gdi.h"
#include "platform/text/Numbers.h"

namespace forms {

double TwipsPerUnit(int16_t scaleMode) {
  switch (scaleMode) {
    case vbPoints: return 20.0;
    case vbPixels: return kTwipsPerPixel;
    case vbInches: return 1440.0;
    case vbMillimeters: return 1440.0 / 25.4;
    case vbCentimeters: return 1440.0 / 2.54;
    default: return 1.0;
  }
}

// The conversion goes through twips: 1 inch is 1440 twips, and 1440 / 15 = 96 pixels.
double UnitsToPixels(double v, int16_t scaleMode) { return v * TwipsPerUnit(scaleMode) / kTwipsPerPixel; }
double PixelsToUnits(double px, int16_t scaleMode) { return px * kTwipsPerPixel / TwipsPerUnit(scaleMode); }

int32_t RoundI4(double v) {
  // NaN becomes 0. Other values round halves to even (2.5 to 2, 3.5 to 4), and results past the
  // int32 range clamp to its ends.
  if (std::isnan(v)) return 0;
  const double r = text::RoundHalfEven(v);
  if (r >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (r <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(r);
}

int ToPixelInt(double v, int16_t scaleMode) { return RoundI4(UnitsToPixels(v, scaleMode)); }

COLORREF TranslateColor(uint32_t oleColor) {
  // For a system colour the low byte picks the entry, so vbButtonFace asks for index 15. Otherwise
  // the high byte is dropped, leaving the RGB value.
  if (oleColor & kSysColorFlag) return gdi::GetSysColor(static_cast<int>(oleColor & 0xFF));
  return oleColor & 0x00FFFFFFu;
}

}  // namespace forms
