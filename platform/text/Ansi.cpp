/*
 * Converts text between UTF-8 and a single-byte code page whose bytes 0x00..0x7F and 0xA0..0xFF
 * equal their Unicode values and whose bytes 0x80..0x9F come from a 32-entry table. DecodeOne
 * checks one UTF-8 sequence. ToU32 and ToAnsi treat a byte that starts no valid sequence as a byte
 * of the code page, so text mixing both encodings still converts. FromU32 and FromAnsi encode
 * through AppendUtf8.
 */
#include "platform/text/Ansi.h"

#include <algorithm>
#include <array>

namespace text {
namespace {

// Unicode of the bytes 0x80..0x9F; the five unassigned bytes map to the C1
// control of the same value so that a round trip keeps them.
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Decodes one UTF-8 sequence at s[i]; returns its length, 0 when invalid.
size_t DecodeOne(std::string_view s, size_t i, char32_t& out) {
  auto b0 = static_cast<uint8_t>(s[i]);
  if (b0 < 0x80) {
    out = b0;
    return 1;
  }
  size_t n;
  char32_t c;
  // The lead byte fixes the length and its payload bits: 0xC3 gives n=2 and c=3, and the
  // continuation 0xA9 then makes (3<<6)|0x29 = 0xE9.
  if ((b0 & 0xE0) == 0xC0) {
    n = 2;
    c = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    n = 3;
    c = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    n = 4;
    c = b0 & 0x07;
  } else {
    // Stray continuation bytes (0x80..0xBF) and leads 0xF8 and above land here.
    return 0;
  }
  // A sequence cut off by the end of the string is invalid, so nothing is read past it.
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    auto b = static_cast<uint8_t>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    c = (c << 6) | (b & 0x3F);
  }
  // Reject overlong forms, surrogates and values beyond Unicode.
  if ((n == 2 && c < 0x80) || (n == 3 && c < 0x800) || (n == 4 && c < 0x10000) || c > 0x10FFFF ||
      (c >= 0xD800 && c <= 0xDFFF))
    return 0;
  out = c;
  return n;
}

}  // namespace

char32_t AnsiToUnicode(uint8_t b) {
  // The table covers only 0x80..0x9F, indexed from zero.
  if (b >= 0x80 && b < 0xA0) return kHigh[b - 0x80];
  return b;
}

int AnsiCode(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  // A linear search of the 32 entries; a character with no byte gives -1.
  for (size_t i = 0; i < kHigh.size(); ++i)
    if (kHigh[i] == c) return static_cast<int>(0x80 + i);
  return -1;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    // For example, 0xE9 becomes 0xC3 then 0xA9.
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::u32string ToU32(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    char32_t c;
    size_t n = DecodeOne(s, i, c);
    // A lone byte is read as the code page: 0xE9 alone becomes U+00E9.
    if (n == 0) {
      out += AnsiToUnicode(static_cast<uint8_t>(s[i]));
      ++i;
    } else {
      out += c;
      i += n;
    }
  }
  return out;
}

std::string FromU32(std::u32string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t c : s) AppendUtf8(out, c);
  return out;
}

std::string ToAnsi(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    char32_t c;
    size_t n = DecodeOne(utf8, i, c);
    if (n == 0) {
      // A byte that is not valid UTF-8 is copied as is, so text already in the code page comes out
      // unchanged.
      out += utf8[i];
      ++i;
      continue;
    }
    int code = AnsiCode(c);
    // A character the code page cannot hold becomes '?'.
    out += code < 0 ? '?' : static_cast<char>(code);
    i += n;
  }
  return out;
}

std::string FromAnsi(std::string_view ansi) {
  // Plain ASCII is the same in both.
  if (std::all_of(ansi.begin(), ansi.end(), [](char ch) { return static_cast<uint8_t>(ch) < 0x80; }))
    return std::string(ansi);
  std::string out;
  // Each byte of 0x80 and above becomes two or three bytes.
  out.reserve(ansi.size() + ansi.size() / 4);
  for (char ch : ansi) AppendUtf8(out, AnsiToUnicode(static_cast<uint8_t>(ch)));
  return out;
}

}  // namespace text
