// The filter list of the file dialogs and the matching of file names
// against its patterns, as the platform does it: without regard to case,
// "*" any run of characters, "?" one character, "*.*" everything.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/commdlg/Provider.h"

namespace commdlg {

// Description and pattern alternating, each ended by a NUL; the list ends
// at an empty element or at the end of the text. A description without a
// pattern, and a pattern list without any pattern, are left out.
std::vector<FileFilter> ParseFilter(std::string_view text);

// Patterns of one filter element ("*.bmp; *.jpg"), blanks around them dropped.
std::vector<std::string> SplitPatterns(std::string_view text);

bool MatchesPattern(std::string_view name, std::string_view pattern);
// True when any pattern matches; an empty list matches every name.
bool MatchesAny(std::string_view name, const std::vector<std::string>& patterns);

// True when the text holds "*" or "?": typed into the name box it filters.
bool HasWildcard(std::string_view text);

}  // namespace commdlg
