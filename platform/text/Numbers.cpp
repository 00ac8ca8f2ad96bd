/*
 * Holds the process-wide number locale and the number rules built on it. Checked real-to-integer
 * conversion rounds half to even before testing the target range. NumberText prints through
 * printf's exponent form and rearranges the digits. ParseNumberText normalises a text to C syntax
 * and hands it to strtod. Both text functions read the locale at call time, so SetNumberLocale
 * affects every later call.
 */
#include "platform/text/Numbers.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace text {
namespace {

// Starts with a decimal point and comma grouping until SetNumberLocale copies a new struct over
// it.
NumberLocale g_locale;

template <class T>
std::optional<T> CheckedTo(double v) {
  if (!std::isfinite(v)) return std::nullopt;
  // Rounding precedes the range test, so 2147483647.4 fits an int32 while 255.5 rounds to 256 and
  // fails for uint8.
  double r = RoundHalfEven(v);
  if (r < static_cast<double>(std::numeric_limits<T>::min()) ||
      r > static_cast<double>(std::numeric_limits<T>::max()))
    return std::nullopt;
  return static_cast<T>(r);
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

double RoundHalfEven(double v) {
  if (!std::isfinite(v)) return v;
  return std::nearbyint(v);  // default rounding mode rounds halves to even
}

std::optional<int32_t> CheckedToI4(double v) { return CheckedTo<int32_t>(v); }
std::optional<int16_t> CheckedToI2(double v) { return CheckedTo<int16_t>(v); }
std::optional<uint8_t> CheckedToUI1(double v) { return CheckedTo<uint8_t>(v); }
// Kept apart from the template because int64's maximum, converted to double, becomes 2^63, so the
// bound is written out and tested with >=.
std::optional<int64_t> CheckedToI8(double v) {
  if (!std::isfinite(v)) return std::nullopt;
  double r = RoundHalfEven(v);
  // 2^63 is not representable as int64; reject it and beyond.
  if (r < -9223372036854775808.0 || r >= 9223372036854775808.0) return std::nullopt;
  return static_cast<int64_t>(r);
}

const NumberLocale& CurrentNumberLocale() { return g_locale; }
void SetNumberLocale(NumberLocale l) { g_locale = l; }

std::string NumberText(double v, bool single) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  if (v == 0) return "0";
  const int digits = single ? 7 : 15;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*e", digits - 1, v);
  // buf: [-]d.ddddde[+-]XX
  std::string s(buf);
  size_t e = s.find('e');
  std::string mant = s.substr(0, e);
  int exp = std::atoi(s.c_str() + e + 1);
  bool neg = mant[0] == '-';
  if (neg) mant.erase(0, 1);
  std::string ds;
  for (char c : mant)
    if (c != '.') ds += c;
  while (ds.size() > 1 && ds.back() == '0') ds.pop_back();
  std::string out;
  // Exponents from -digits to digits-1 print in fixed form: at 15 digits 1e15 prints 1E+15, while
  // 1e-15 prints as 0.000000000000001.
  if (exp >= digits || exp < -digits) {
    // Scientific: d.dddE+XX
    out = ds.substr(0, 1);
    if (ds.size() > 1) {
      out += g_locale.decimal;
      out += ds.substr(1);
    }
    char eb[16];
    std::snprintf(eb, sizeof eb, "E%c%02d", exp < 0 ? '-' : '+', exp < 0 ? -exp : exp);
    out += eb;
  } else if (exp >= 0) {
    // With exp 2 and ds 12345 this takes 123 and the rest follows the separator; 1.5e10 pads 15
    // out to 15000000000.
    std::string ip = ds.substr(0, std::min<size_t>(ds.size(), exp + 1));
    while (static_cast<int>(ip.size()) < exp + 1) ip += '0';
    out = ip;
    if (static_cast<int>(ds.size()) > exp + 1) {
      out += g_locale.decimal;
      out += ds.substr(exp + 1);
    }
  } else {
    out = "0";
    out += g_locale.decimal;
    out += std::string(-exp - 1, '0');
    out += ds;
  }
  return neg ? "-" + out : out;
}

std::optional<double> ParseNumberText(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  s = s.substr(b, e - b);
  if (s.empty()) return std::nullopt;
  // At least one character must follow the prefix; a bare "&H" falls through to the decimal path
  // and fails there on '&'.
  if (s.size() > 2 && s[0] == '&' && (s[1] == 'H' || s[1] == 'h' || s[1] == 'O' || s[1] == 'o')) {
    int base = (s[1] == 'H' || s[1] == 'h') ? 16 : 8;
    uint64_t v = 0;
    for (size_t i = 2; i < s.size(); ++i) {
      char c = s[i];
      int d;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
      else if (c == '&' && i + 1 == s.size()) break;  // type suffix
      else return std::nullopt;
      if (d >= base) return std::nullopt;
      v = v * base + d;
      if (v > 0xFFFFFFFFull) return std::nullopt;
    }
    // Up to four hex digits is a 16-bit value, more a 32-bit one; both signed.
    size_t ndig = s.size() - 2;
    // The count includes a trailing '&', so "&HFFFF" gives -1 and "&HFFFF&" gives 65535; octal
    // always takes the 32-bit path.
    if (base == 16 && ndig <= 4) return static_cast<double>(static_cast<int16_t>(v));
    return static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(v)));
  }
  std::string t;
  t.reserve(s.size());
  bool seenSep = false;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == g_locale.decimal || c == '.') {
      if (seenSep) return std::nullopt;
      seenSep = true;
      t += '.';
    } else if (c == g_locale.group && g_locale.group != g_locale.decimal && !seenSep) {
      continue;
    } else if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == 'e' || c == 'E') {
      t += c;
    } else if (c == 'd' || c == 'D') {
      t += 'e';
    } else {
      return std::nullopt;
    }
  }
  if (t.empty() || t == "." || t == "+" || t == "-") return std::nullopt;
  const char* begin = t.c_str();
  char* end = nullptr;
  errno = 0;
  double v = std::strtod(begin, &end);
  // strtod must consume the whole normalised text, so a text such as "1-2" is rejected; an
  // overflow to infinity is rejected below.
  if (end != begin + t.size()) return std::nullopt;
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace text
