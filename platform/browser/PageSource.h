// A page's markup as the layout engine gets it. The engine recurses once per
// level of nesting and keeps every node, so a page is parsed here first, with
// the depth of its elements and the number of its nodes bounded, and written
// out again as plain, well-nested markup:
// - before the parse, start tags that would open an element deeper than the
//   limit are dropped (their text stays), so that the parser's own work stays
//   bounded;
// - the parse itself has a memory budget; a page that needs more is refused;
// - in the parsed tree, elements deeper than the limit are not nested
//   further (their text stays) and nodes past the node budget are left out.
// Gradient functions of style attributes and style elements are marked on
// the way (MarkGradients) so that the view can draw them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace browser {

struct PageLimits {
  int maxDepth = 256;                      // elements nested in one another
  size_t maxNodes = 100000;                // elements and texts
  size_t parseMemory = size_t{256} << 20;  // bytes the parser may hold at once
};

struct PreparedPage {
  std::string html;
  bool cut = false;  // elements or nodes were left out
};

// Nothing when the page cannot be parsed within the limits.
std::optional<PreparedPage> PreparePage(std::string_view html, const PageLimits& limits = {});

// CSS text with every "...gradient(...)" function replaced by
// url(<kGradientScheme>HEX), HEX being the function's text in hexadecimal:
// the layout engine takes it for a background picture and the view draws it.
inline constexpr std::string_view kGradientScheme = "x-gradient:";
std::string MarkGradients(std::string_view css);
// The function text of a marked gradient address; empty for other addresses.
std::string GradientOf(std::string_view address);

}  // namespace browser
