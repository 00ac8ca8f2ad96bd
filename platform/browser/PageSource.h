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
// Style attributes and style elements are rewritten on the way
// (MarkGradients), and presentational attributes join the style attribute.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/browser/PageStyle.h"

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

}  // namespace browser
