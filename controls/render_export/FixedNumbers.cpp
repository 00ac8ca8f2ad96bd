/*
 * Writes numbers in fixed notation for the scene text, and turns points in a plane. AppendFixed
 * rounds a value to a whole count of tenths, hundredths or thousandths and writes the digits
 * itself, from the end of a small buffer, so no locale can change the point. Values too large for
 * that path go through std::to_chars in fixed format. FormatFixed3 and FormatFixed1 wrap
 * AppendFixed and give an empty text for any value that is not finite.
 */
#include "controls/render_export/FixedNumbers.h"

#include <charconv>
#include <cmath>

namespace kevor {

namespace {
constexpr double kPi = 3.1415927;
constexpr double kScale[] = {1, 10, 100, 1000};
// Below this every scaled value is an exact integer in a double and an int64.
constexpr double kIntegerRange = 9.0e15;
}  // namespace

void AppendFixed(std::string& out, double value, int decimals) {
  if (decimals < 0) decimals = 0;
  if (decimals > 3) decimals = 3;
  // nearbyint rounds in the current rounding mode. Example: 0.0015 with 3 decimals scales to 1.5,
  // rounds to 2 and is written "0.002".
  const double scaled = std::nearbyint(value * kScale[decimals]);
  if (std::fabs(scaled) < kIntegerRange) {
    int64_t n = static_cast<int64_t>(scaled);
    // -0.0004 scales to -0.4 and rounds to -0.0, which casts to 0. So negative stays false and the
    // text is "0.000", not "-0.000".
    const bool negative = n < 0;
    if (negative) n = -n;
    char buf[32];
    char* p = buf + sizeof buf;
    // The fractional digits come first, padded with zeros. For n = 2 this writes 2, 0, 0, then the
    // point, then a leading 0.
    for (int i = 0; i < decimals; ++i) {
      *--p = static_cast<char>('0' + n % 10);
      n /= 10;
    }
    if (decimals > 0) *--p = '.';
    do {
      *--p = static_cast<char>('0' + n % 10);
      n /= 10;
    } while (n != 0);
    if (negative) *--p = '-';
    out.append(p, static_cast<size_t>(buf + sizeof buf - p));
    return;
  }
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  if (r.ec == std::errc()) out.append(buf, r.ptr);
}

std::string FormatFixed3(float value) {
  std::string s;
  if (std::isfinite(value)) AppendFixed(s, value, 3);
  return s;
}

std::string FormatFixed1(float value) {
  std::string s;
  if (std::isfinite(value)) AppendFixed(s, value, 1);
  return s;
}

float VectorAngle(float a, float b) {
  // The axes are answered without atan2, so they come out as exact multiples of kPi. The point (0,
  // 0) has no direction and gives 0.
  if (a == 0 && b == 0) return 0;
  if (b == 0) return a > 0 ? 0.0f : static_cast<float>(kPi);
  if (a == 0) return static_cast<float>(b < 0 ? kPi / 2 : 3 * kPi / 2);
  double angle = std::atan2(-static_cast<double>(b), static_cast<double>(a));
  if (angle < 0) angle += 2 * kPi;
  return static_cast<float>(angle);
}

void RotatePoint(float& x, float& y, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  const double nx = x * c + y * s;
  const double ny = -static_cast<double>(x) * s + y * c;
  x = static_cast<float>(nx);
  y = static_cast<float>(ny);
}

}  // namespace kevor
