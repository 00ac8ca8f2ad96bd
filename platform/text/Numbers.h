// Number rules shared by the whole tree: rounding half to even, checked
// real-to-integer conversion and the automation layer's number texts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace text {

// Nearest whole number, halves to the even neighbour. NaN and infinities pass through.
double RoundHalfEven(double v);

// Real to integer, halves to even. Empty when the value is NaN, infinite or
// does not fit the target type.
std::optional<int32_t> CheckedToI4(double v);
std::optional<int16_t> CheckedToI2(double v);
std::optional<uint8_t> CheckedToUI1(double v);
std::optional<int64_t> CheckedToI8(double v);

// Locale of number texts: decimal and group separators. German uses ',' and '.'.
struct NumberLocale {
  char decimal = '.';
  char group = ',';
};
const NumberLocale& CurrentNumberLocale();
void SetNumberLocale(NumberLocale l);
// Sets a locale for the life of the object (tests).
class ScopedNumberLocale {
 public:
  explicit ScopedNumberLocale(NumberLocale l) : saved_(CurrentNumberLocale()) { SetNumberLocale(l); }
  ~ScopedNumberLocale() { SetNumberLocale(saved_); }
 private:
  NumberLocale saved_;
};

// Text of a number as the automation layer prints it: up to 15 (double) or
// 7 (single) significant digits, no trailing zeros, "E+nn" for large and
// small magnitudes, the locale's decimal separator.
std::string NumberText(double v, bool single = false);

// Reads a whole text as a number the way the automation layer coerces texts:
// blanks around it, an optional sign, digits with the locale's decimal
// separator (a point is accepted too), an optional exponent, or "&H"/"&O"
// whole numbers. Empty when the text is not a number.
std::optional<double> ParseNumberText(std::string_view s);

}  // namespace text
