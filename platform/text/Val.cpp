/*
 * LeadingNumber scans a string_view with one cursor, and every probe skips blanks, tabs and line
 * feeds first; that is how "1 2.5" reads as 12.5. read takes the sign, integer digits, fraction
 * digits and exponent in that order. convert then builds a canonical text for from_chars, while
 * whole handles &H and &O. Val builds a fresh parser for each call.
 */
#include "platform/text/Val.h"

#include <charconv>
#include <cmath>
#include <string>

namespace text {
namespace {

class LeadingNumber {
 public:
  explicit LeadingNumber(std::string_view s) : s_(s) {}

  std::optional<double> read() {
    skip();
    if (i_ + 1 < s_.size() && s_[i_] == '&') {
      char kind = s_[i_ + 1];
      if (kind == 'H' || kind == 'h') return whole(16);
      if (kind == 'O' || kind == 'o') return whole(8);
      return 0;
    }
    bool negative = false;
    if (at('+') || at('-')) negative = s_[i_++] == '-';
    std::string intDigits = digits();
    std::string fracDigits;
    if (at('.')) {
      ++i_;
      fracDigits = digits();
    }
    // With no digits at all, as in "abc" or "-.", the result is 0 whatever the sign.
    if (intDigits.empty() && fracDigits.empty()) return 0;
    long exp = exponent();
    auto v = convert(intDigits, fracDigits, exp);
    if (!v) return std::nullopt;
    return negative ? -*v : *v;
  }

 private:
  void skip() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n')) ++i_;
  }
  bool at(char c) {
    skip();
    return i_ < s_.size() && s_[i_] == c;
  }
  bool atDigit() {
    skip();
    return i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9';
  }
  std::string digits() {
    std::string d;
    while (atDigit()) d += s_[i_++];
    return d;
  }

  // An exponent counts only with at least one digit; otherwise nothing is taken.
  long exponent() {
    // Restoring the cursor makes "3e" and "3e+" read as 3.
    size_t save = i_;
    skip();
    if (i_ >= s_.size() || (s_[i_] != 'E' && s_[i_] != 'e' && s_[i_] != 'D' && s_[i_] != 'd')) {
      i_ = save;
      return 0;
    }
    ++i_;
    bool negative = false;
    if (at('+') || at('-')) negative = s_[i_++] == '-';
    if (!atDigit()) {
      i_ = save;
      return 0;
    }
    long e = 0;
    while (atDigit()) {
      // Digits past about 1e8 stop accumulating, so long cannot overflow; such exponents lie far
      // outside the double range anyway.
      if (e < 100000000) e = e * 10 + (s_[i_] - '0');
      ++i_;
    }
    return negative ? -e : e;
  }

  static std::optional<double> convert(const std::string& intDigits, const std::string& fracDigits, long exp) {
    std::string text = (intDigits.empty() ? "0" : intDigits) + "." + fracDigits + "e" + std::to_string(exp);
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc::result_out_of_range) return v;
    // Out of range: too large (an error) or too small (zero)?
    size_t lead = intDigits.find_first_not_of('0');
    long magnitude = lead != std::string::npos
                         ? static_cast<long>(intDigits.size() - lead) + exp
                         : exp - static_cast<long>(fracDigits.find_first_not_of('0'));
    if (magnitude > 0) return std::nullopt;
    return 0.0;
  }

  std::optional<double> whole(int base) {
    i_ += 2;
    double v = 0;
    while (true) {
      skip();
      if (i_ >= s_.size()) break;
      char c = s_[i_];
      int d = (c >= '0' && c <= '9') ? c - '0'
              : (c >= 'A' && c <= 'F') ? c - 'A' + 10
              : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                                       : 99;
      // The first character that is not a digit of the base ends the number, so "&O78" reads as 7
      // and a bare "&H" as 0.
      if (d >= base) break;
      v = v * base + d;
      ++i_;
    }
    // Digits accumulate in a double, so a long hex text grows until infinity, which counts as
    // overflow.
    if (std::isinf(v)) return std::nullopt;
    return v;
  }

  std::string_view s_;
  size_t i_ = 0;
};

}  // namespace

std::optional<double> Val(std::string_view s) { return LeadingNumber(s).read(); }

}  // namespace text
