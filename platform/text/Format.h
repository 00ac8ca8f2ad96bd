// Number texts by a pattern of digit placeholders ("0.0", "0.00", "00000",
// "#,##0.###"), in the locale's separators.
#pragma once

#include <string>
#include <string_view>

#include "platform/text/Numbers.h"

namespace text {

// Pattern characters: "0" a digit that is always written, "#" a digit written
// only when needed, "." the decimal separator, "," between integer digits
// grouping by thousands; "\" takes the next character literally and text in
// double quotes stands as it is; every other character is literal. The value
// is taken to 15 significant digits and rounded half away from zero to the
// pattern's decimals; a minus sign is written only when a digit that is not
// zero remains. An empty pattern gives NumberText.
std::string Format(double v, std::string_view pattern, const NumberLocale& locale);
std::string Format(double v, std::string_view pattern);

}  // namespace text
