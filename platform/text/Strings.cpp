/*
 * Implements the character-counted functions by decoding UTF-8 to code points with ToU32, working
 * on the u32string and encoding the result back with FromU32; Slice does this for Mid, Left and
 * Right. Case mapping goes one code point to one code point, so LCase and UCase keep the character
 * count, which InStr relies on when it folds case before searching. Trimming, Replace, SplitLines
 * and the ASCII helpers work on bytes directly.
 */
#include "platform/text/Strings.h"

#include "platform/text/Ansi.h"

namespace text {
namespace {

// A negative start is clamped to 0 and substr cuts a count that runs past the end; a start at or
// past the length gives empty text.
std::string Slice(std::string_view s, int64_t from, int64_t count) {
  if (count <= 0) return {};
  std::u32string u = ToU32(s);
  if (from < 0) from = 0;
  if (static_cast<uint64_t>(from) >= u.size()) return {};
  return FromU32(std::u32string_view(u).substr(static_cast<size_t>(from), static_cast<size_t>(count)));
}

bool IsBlank(char c) { return c == ' '; }

}  // namespace

int64_t Len(std::string_view s) { return static_cast<int64_t>(ToU32(s).size()); }

std::string Mid(std::string_view s, int64_t start) {
  if (start < 1) start = 1;
  return Slice(s, start - 1, Len(s));
}

std::string Mid(std::string_view s, int64_t start, int64_t length) {
  if (start < 1) start = 1;
  return Slice(s, start - 1, length);
}

std::string Left(std::string_view s, int64_t n) { return Slice(s, 0, n); }

std::string Right(std::string_view s, int64_t n) {
  int64_t len = Len(s);
  // Right("abc", 9) slices from 0 with count 3; a negative n reaches Slice as a count below one
  // and gives empty text.
  if (n > len) n = len;
  return Slice(s, len - n, n);
}

int64_t InStr(std::string_view s, std::string_view find, int64_t start, bool ignoreCase) {
  if (start < 1) start = 1;
  // Both texts are lowered before decoding, so a position found in the folded text is the same
  // character position in the original.
  std::u32string hay = ToU32(ignoreCase ? LCase(s) : std::string(s));
  std::u32string needle = ToU32(ignoreCase ? LCase(find) : std::string(find));
  // Start may lie one past the last character so that an empty find is reported there:
  // InStr("abc", "", 4) is 4, start 5 gives 0.
  if (static_cast<uint64_t>(start) > hay.size() + 1) return 0;
  if (needle.empty()) return start;
  size_t p = hay.find(needle, static_cast<size_t>(start - 1));
  return p == std::u32string::npos ? 0 : static_cast<int64_t>(p) + 1;
}

int64_t InStrRev(std::string_view s, std::string_view find) {
  std::u32string hay = ToU32(s);
  std::u32string needle = ToU32(find);
  // An empty find yields the character count, 3 for "abc".
  if (needle.empty()) return static_cast<int64_t>(hay.size());
  size_t p = hay.rfind(needle);
  return p == std::u32string::npos ? 0 : static_cast<int64_t>(p) + 1;
}

char32_t UCaseChar(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  // The Latin-1 lower-case block 0xE0 to 0xFE moves down by 32, skipping the division sign 0xF7;
  // 0xDF lies outside and stays.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  switch (c) {
    case 0xFF: return 0x178;   // ÿ
    case 0x161: return 0x160;  // š
    case 0x153: return 0x152;  // œ
    case 0x17E: return 0x17D;  // ž
    default: return c;
  }
}

char32_t LCaseChar(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  switch (c) {
    case 0x178: return 0xFF;
    case 0x160: return 0x161;
    case 0x152: return 0x153;
    case 0x17D: return 0x17E;
    default: return c;
  }
}

namespace {
// A text of ASCII characters alone (most names) maps byte by byte, without decoding.
template <class MapChar>
std::string MapCase(std::string_view s, MapChar map) {
  bool ascii = true;
  for (unsigned char c : s) ascii = ascii && c < 0x80;
  // On this path the map only sees values below 0x80 and returns ASCII for them, so the narrowing
  // cast keeps every byte.
  if (ascii) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(map(static_cast<unsigned char>(c)));
    return out;
  }
  // Invalid bytes decode as Windows-1252 characters and return as valid UTF-8, so "a\xFC" "b"
  // upper-cases to the UTF-8 text "AÜB".
  std::u32string u = ToU32(s);
  for (auto& c : u) c = map(c);
  return FromU32(u);
}
}  // namespace

std::string UCase(std::string_view s) { return MapCase(s, UCaseChar); }

std::string LCase(std::string_view s) { return MapCase(s, LCaseChar); }

std::string LTrim(std::string_view s) {
  size_t a = 0;
  while (a < s.size() && IsBlank(s[a])) ++a;
  return std::string(s.substr(a));
}

std::string RTrim(std::string_view s) {
  size_t b = s.size();
  while (b > 0 && IsBlank(s[b - 1])) --b;
  return std::string(s.substr(0, b));
}

std::string Trim(std::string_view s) { return LTrim(RTrim(s)); }

std::string Replace(std::string_view s, std::string_view find, std::string_view with) {
  if (find.empty()) return std::string(s);
  std::string out;
  out.reserve(s.size());
  size_t pos = 0;
  while (true) {
    size_t hit = s.find(find, pos);
    if (hit == std::string_view::npos) break;
    out.append(s.substr(pos, hit - pos));
    out.append(with);
    // The search resumes behind the match, so matches never overlap: "aaa" with "aa" gives "ba".
    pos = hit + find.size();
  }
  out.append(s.substr(pos));
  return out;
}

std::vector<std::string> SplitLines(std::string_view s) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\r' && s[i] != '\n') continue;
    lines.emplace_back(s.substr(start, i - start));
    // A CR directly followed by LF ends one line, not two.
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // A terminator at the very end leaves start equal to the size, so no empty line is added.
  if (start < s.size()) lines.emplace_back(s.substr(start));
  return lines;
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string AsciiLower(std::string_view s) {
  std::string lower(s);
  for (char& c : lower) c = AsciiLower(c);
  return lower;
}

std::string AsciiUpper(std::string_view s) {
  std::string upper(s);
  for (char& c : upper) c = AsciiUpper(c);
  return upper;
}

bool EqualsAsciiNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

bool StartsWithAsciiNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && EqualsAsciiNoCase(s.substr(0, prefix.size()), prefix);
}

bool EndsWithAsciiNoCase(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && EqualsAsciiNoCase(s.substr(s.size() - suffix.size()), suffix);
}

}  // namespace text
