// The leading-number rule for texts that users type or that carry a number
// at their start: blanks, tabs and line feeds are skipped wherever they
// stand; an optional sign, digits, one point as the decimal separator and an
// optional exponent (E or D, optional sign, digits) form the number; reading
// stops at the first character that cannot continue it; a text that does not
// begin with a number gives 0. "&H" and "&O" start hexadecimal and octal
// whole numbers. Independent of the locale.
#pragma once

#include <optional>
#include <string_view>

namespace text {

// Empty when the number lies beyond the double range (an overflow); a number
// too small for it gives 0.
std::optional<double> Val(std::string_view s);

}  // namespace text
