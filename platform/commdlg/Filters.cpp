/*
 * Turns the NUL-separated filter text of the file dialogs into FileFilter entries and matches file
 * names against their patterns. ParseFilter splits the text at NULs, pairs descriptions with
 * pattern texts and splits those at semicolons through SplitPatterns; MatchesAny runs
 * MatchesPattern over one filter's list.
 */
#include "platform/commdlg/Filters.h"

#include "platform/text/Ansi.h"
#include "platform/text/Strings.h"

namespace commdlg {

namespace {

// An empty part ends the list, so a double NUL stops parsing; e.g. "Text\0*.txt\0\0More" gives
// {"Text", "*.txt"}. No trailing NUL is needed.
std::vector<std::string_view> SplitAtNul(std::string_view text) {
  std::vector<std::string_view> parts;
  while (!text.empty()) {
    const size_t nul = text.find('\0');
    const std::string_view part = text.substr(0, nul);
    if (part.empty()) break;
    parts.push_back(part);
    if (nul == std::string_view::npos) break;
    text.remove_prefix(nul + 1);
  }
  return parts;
}

}  // namespace

std::vector<std::string> SplitPatterns(std::string_view text) {
  std::vector<std::string> out;
  size_t start = 0;
  // The <= also visits the empty piece after a trailing ';', which is then dropped: "*.bmp;
  // ;*.jpg;" gives {"*.bmp", "*.jpg"}.
  while (start <= text.size()) {
    const size_t semi = text.find(';', start);
    const size_t end = semi == std::string_view::npos ? text.size() : semi;
    std::string p = text::Trim(text.substr(start, end - start));
    if (!p.empty()) out.push_back(std::move(p));
    if (semi == std::string_view::npos) break;
    start = semi + 1;
  }
  return out;
}

std::vector<FileFilter> ParseFilter(std::string_view text) {
  const auto parts = SplitAtNul(text);
  std::vector<FileFilter> out;
  // A description left without a pattern part at the end is ignored.
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    FileFilter f{std::string(parts[i]), SplitPatterns(parts[i + 1])};
    if (!f.patterns.empty()) out.push_back(std::move(f));
  }
  return out;
}

// Greedy wildcard match with one remembered star: linear in practice and
// never worse than name length times pattern length.
bool MatchesPattern(std::string_view name, std::string_view pattern) {
  if (pattern == "*" || pattern == "*.*") return true;
  // Both sides are lowercased, then widened to UTF-32 so that '?' consumes one code point rather
  // than one byte of a multi-byte character.
  const std::u32string n = text::ToU32(text::LCase(name));
  const std::u32string p = text::ToU32(text::LCase(pattern));
  size_t i = 0, j = 0, star = std::u32string::npos, mark = 0;
  while (i < n.size()) {
    if (j < p.size() && (p[j] == U'?' || p[j] == n[i])) {
      ++i;
      ++j;
    } else if (j < p.size() && p[j] == U'*') {
      star = j++;
      mark = i;
    } else if (star != std::u32string::npos) {
      // On a mismatch after a star, the star takes one more character and matching resumes after
      // it; e.g. "a*c" against "abbc" retries at "b", then matches "c".
      j = star + 1;
      i = ++mark;
    } else {
      return false;
    }
  }
  while (j < p.size() && p[j] == U'*') ++j;
  return j == p.size();
}

bool MatchesAny(std::string_view name, const std::vector<std::string>& patterns) {
  if (patterns.empty()) return true;
  for (const auto& p : patterns)
    if (MatchesPattern(name, p)) return true;
  return false;
}

bool HasWildcard(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

}  // namespace commdlg
