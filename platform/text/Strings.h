// Character-wise text helpers on UTF-8 strings. Positions and lengths count
// characters (code points) from 1, never bytes. Bytes that are not valid
// UTF-8 count as one Windows-1252 character each, as text::ToU32 reads them,
// and come back from the helpers that build new text encoded as such.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace text {

// Number of characters.
int64_t Len(std::string_view s);

// `length` characters from position `start` (from 1). A start below 1 counts
// as 1, a negative length as 0; a range past the end is cut at the end.
std::string Mid(std::string_view s, int64_t start);
std::string Mid(std::string_view s, int64_t start, int64_t length);
std::string Left(std::string_view s, int64_t n);
std::string Right(std::string_view s, int64_t n);

// Position (from 1) of the first `find` at or after `start`, 0 when absent.
// An empty `find` is found at `start` while start lies within the text or
// just behind it. `ignoreCase` compares as LCase does.
int64_t InStr(std::string_view s, std::string_view find, int64_t start = 1, bool ignoreCase = false);
// Position of the last `find`, 0 when absent.
int64_t InStrRev(std::string_view s, std::string_view find);

// Upper and lower case of the letters of ASCII and Windows-1252 (umlauts,
// accented letters, Š, Œ, Ž, Ÿ). "ß" has no single upper-case letter and stays.
std::string UCase(std::string_view s);
std::string LCase(std::string_view s);
char32_t UCaseChar(char32_t c);
char32_t LCaseChar(char32_t c);

// Case of the ASCII letters A-Z only, every other byte as it stands: for
// names in markup, style sheets, headers and addresses, whatever the locale.
char AsciiLower(char c);
char AsciiUpper(char c);
std::string AsciiLower(std::string_view s);
std::string AsciiUpper(std::string_view s);
// Equal but for the case of ASCII letters.
bool EqualsAsciiNoCase(std::string_view a, std::string_view b);
bool StartsWithAsciiNoCase(std::string_view s, std::string_view prefix);
bool EndsWithAsciiNoCase(std::string_view s, std::string_view suffix);

// Blanks (U+0020 only) removed at the start, the end or both.
std::string LTrim(std::string_view s);
std::string RTrim(std::string_view s);
std::string Trim(std::string_view s);

// Every `find` replaced by `with`, left to right, case-sensitive. An empty
// `find` leaves the text as it is.
std::string Replace(std::string_view s, std::string_view find, std::string_view with);

// Lines of a text ending at CR LF, a lone CR or a lone LF. A final line
// without its end counts; an end at the very end adds no empty line.
std::vector<std::string> SplitLines(std::string_view s);

}  // namespace text
