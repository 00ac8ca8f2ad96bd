// Style a page gets before the layout engine sees it: CSS text rewritten
// into forms the engine reads, and the presentational attributes of old
// pages (table borders, cell padding, body margins, font faces, ...) as
// style declarations.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace browser {

// CSS text with, outside strings, comments and url(...):
// - every "...gradient(...)" function replaced by url(<kGradientScheme>HEX),
//   HEX being the function's text in hexadecimal: the layout engine takes it
//   for a background picture and the view draws it;
// - hsl() and hsla() colours written as rgb() and rgba().
inline constexpr std::string_view kGradientScheme = "x-gradient:";
std::string MarkGradients(std::string_view css);
// The function text of a marked gradient address; empty for other addresses.
std::string GradientOf(std::string_view address);
// An hsl() or hsla() colour as rgb() or rgba(); empty when it is none.
std::string RgbOfHsl(std::string_view function);

// An attribute of an element, null when it has none.
using AttributeOf = std::function<const char*(const char* name)>;
// Declarations for the presentational attributes of an element `tag`
// (lower case): `own` reads its attributes, `table` those of the table
// around it (for cells). Empty when it has none.
std::string PresentationalStyle(std::string_view tag, const AttributeOf& own, const AttributeOf& table);

}  // namespace browser
