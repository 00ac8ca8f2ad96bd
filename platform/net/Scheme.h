// How an address names its scheme, in one place for every caller: the
// readers, the download controls, the page rules and the shown names. Inline,
// so that the file layer can tell an address from a file name without
// linking the transfer library.
#pragma once

#include <string>
#include <string_view>

#include "platform/text/Strings.h"

namespace net {

// The scheme before the first ":" in lower case: a letter, then letters,
// digits, "+", "-" or "."; empty when there is none. A single letter is a
// drive ("C:"), not a scheme.
inline std::string SchemeOf(std::string_view s) {
  const size_t colon = s.find(':');
  if (colon == std::string_view::npos || colon < 2) return {};
  const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (!letter(s[0])) return {};
  for (char c : s.substr(0, colon))
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return {};
  return text::AsciiLower(s.substr(0, colon));
}

// The scheme of an address with an authority ("http://host/..."): what a
// transfer reads, as opposed to a local name; empty otherwise.
inline std::string UrlScheme(std::string_view s) {
  std::string scheme = SchemeOf(s);
  if (scheme.empty() || s.substr(scheme.size() + 1, 2) != "//") return {};
  return scheme;
}

}  // namespace net
