/*
 * Formats a double by a digit pattern in three steps. Parse splits the pattern into tokens and
 * counts its digit places. Round turns the magnitude into integer and fraction digit strings at
 * the pattern's largest number of decimals. Format then walks the tokens, writing the whole
 * integer text at the first integer digit or point and one fraction digit per fraction
 * placeholder. Grouping is applied to the integer text as a whole, so group tokens write nothing
 * themselves.
 */
#include "platform/text/Format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace text {
namespace {

enum class Tok { Literal, IntDigit, FracDigit, Point, Group };

struct Token {
  Tok kind;
  char digit = 0;  // '0' or '#'
  std::string text;
};

struct Pattern {
  std::vector<Token> tokens;
  // minInt counts '0' places before the point; minFrac is the position of the last '0' after it,
  // so "0.#0" gives maxFrac 2 and minFrac 2.
  int minInt = 0;
  int minFrac = 0;
  int maxFrac = 0;
  bool point = false;
  bool grouping = false;
};

Pattern Parse(std::string_view p) {
  Pattern r;
  bool seenIntDigit = false;
  for (size_t i = 0; i < p.size(); ++i) {
    char c = p[i];
    if (c == '\\') {
      if (i + 1 < p.size()) r.tokens.push_back({Tok::Literal, 0, std::string(1, p[++i])});
    } else if (c == '"') {
      size_t end = p.find('"', i + 1);
      if (end == std::string_view::npos) end = p.size();
      r.tokens.push_back({Tok::Literal, 0, std::string(p.substr(i + 1, end - i - 1))});
      i = end;
    } else if ((c == '0' || c == '#') && !r.point) {
      r.tokens.push_back({Tok::IntDigit, c, {}});
      if (c == '0') ++r.minInt;
      seenIntDigit = true;
    } else if (c == '0' || c == '#') {
      r.tokens.push_back({Tok::FracDigit, c, {}});
      ++r.maxFrac;
      if (c == '0') r.minFrac = r.maxFrac;
    } else if (c == '.' && !r.point) {
      r.tokens.push_back({Tok::Point, 0, {}});
      r.point = true;
    } else if (c == ',' && !r.point && seenIntDigit) {
      r.tokens.push_back({Tok::Group, 0, {}});
      r.grouping = true;
    } else {
      r.tokens.push_back({Tok::Literal, 0, std::string(1, c)});
    }
  }
  return r;
}

// |v| as decimal digits with the position of the decimal point, rounded half
// away from zero to `decimals` places.
struct Decimal {
  std::string intDigits;   // without leading zeros; empty for zero
  std::string fracDigits;  // exactly `decimals` digits
};

Decimal Round(double v, int decimals) {
  char buf[64];
  // "%.14e" yields 15 significant digits; point is the exponent plus one, so 2.675 gives digits
  // 267500000000000 with point 1.
  std::snprintf(buf, sizeof buf, "%.14e", std::fabs(v));
  std::string digits;
  const char* e = buf;
  for (; *e && *e != 'e'; ++e)
    if (*e >= '0' && *e <= '9') digits += *e;
  long point = (*e ? std::strtol(e + 1, nullptr, 10) : 0) + 1;  // digits before the point
  if (v == 0) digits = "0", point = 1;

  long keep = point + decimals;
  // A negative keep means the value lies below a tenth of the last place and rounds to zero: 1e-20
  // at two decimals has point -19 and keep -17.
  if (keep < 0) {
    digits = "0";
    point = 1;
  } else {
    // The first dropped digit decides: for 2.675 at two decimals keep is 3 and digits[3] is '5',
    // so it rounds up to 2.68. With keep 0 every digit is dropped, and a carry yields the single
    // digit 1.
    bool up = keep < static_cast<long>(digits.size()) && digits[static_cast<size_t>(keep)] >= '5';
    if (keep < static_cast<long>(digits.size())) digits.resize(static_cast<size_t>(keep));
    if (up) {
      long i = keep - 1;
      for (; i >= 0; --i) {
        if (digits[static_cast<size_t>(i)] == '9') {
          digits[static_cast<size_t>(i)] = '0';
        } else {
          ++digits[static_cast<size_t>(i)];
          break;
        }
      }
      // All kept digits were 9: 999.996 at two decimals keeps 99999, carries to 00000, then gains
      // a leading 1 with point 4, giving 1000.00.
      if (i < 0) {
        digits.insert(digits.begin(), '1');
        ++point;
      }
    }
  }
  // Place the point: pad with zeros on either side as needed.
  if (point < 0) {
    // A negative point stands for zeros right after the decimal point: 0.0123 at three decimals
    // keeps 12 with point -1 and becomes 012.
    digits.insert(0, static_cast<size_t>(-point), '0');
    point = 0;
  }
  if (static_cast<long>(digits.size()) < point + decimals)
    digits.append(static_cast<size_t>(point + decimals) - digits.size(), '0');
  Decimal d;
  d.intDigits = digits.substr(0, static_cast<size_t>(point));
  d.fracDigits = digits.substr(static_cast<size_t>(point), static_cast<size_t>(decimals));
  size_t nz = d.intDigits.find_first_not_of('0');
  d.intDigits = nz == std::string::npos ? std::string() : d.intDigits.substr(nz);
  return d;
}

std::string Grouped(const std::string& digits, char group) {
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A separator goes before each digit with a multiple of three digits after it: 1234567 gets
    // one before index 1 and before index 4.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += group;
    out += digits[i];
  }
  return out;
}

}  // namespace

std::string Format(double v, std::string_view pattern, const NumberLocale& locale) {
  if (pattern.empty() || !std::isfinite(v)) return NumberText(v);
  Pattern p = Parse(pattern);
  Decimal d = Round(v, p.maxFrac);

  std::string intText = d.intDigits;
  if (static_cast<int>(intText.size()) < p.minInt)
    intText.insert(0, static_cast<size_t>(p.minInt) - intText.size(), '0');
  if (p.grouping) intText = Grouped(intText, locale.group);
  std::string frac = d.fracDigits;
  while (static_cast<int>(frac.size()) > p.minFrac && frac.back() == '0') frac.pop_back();

  // Tested on the rounded digits, so -0.0004 at two decimals, which rounds to zero, gets no minus
  // sign, which otherwise precedes even the literals.
  bool nonZero = d.intDigits.find_first_not_of('0') != std::string::npos ||
                 d.fracDigits.find_first_not_of('0') != std::string::npos;
  std::string out = (v < 0 && nonZero) ? "-" : "";
  bool intWritten = false;
  size_t fracIndex = 0;
  for (const Token& t : p.tokens) {
    switch (t.kind) {
      case Tok::Literal: out += t.text; break;
      case Tok::IntDigit:
        if (!intWritten) out += intText;
        intWritten = true;
        break;
      case Tok::Group: break;
      case Tok::Point:
        if (!intWritten) out += intText;  // a pattern such as ".00" still shows 1.50
        intWritten = true;
        out += locale.decimal;
        break;
      case Tok::FracDigit:
        if (fracIndex < frac.size()) out += frac[fracIndex];
        ++fracIndex;
        break;
    }
  }
  if (!intWritten) out += intText;
  return out;
}

std::string Format(double v, std::string_view pattern) {
  return Format(v, pattern, CurrentNumberLocale());
}

}  // namespace text
