// Picture sizes: pixels at the screen's 96 per inch and HIMETRIC units
// (0.01 mm), in which picture objects report their width and height.
#pragma once

#include <cstdint>

namespace pictures {

inline constexpr int32_t kPixelsPerInch = 96;
inline constexpr int32_t kHimetricPerInch = 2540;

// a * b / c rounded to nearest, halves away from zero, clamped to 32 bits;
// 0 when c is 0.
constexpr int32_t MulDivRound(int32_t a, int32_t b, int32_t c) {
  if (c == 0) return 0;
  int64_t n = int64_t{a} * b, d = c;
  if (d < 0) n = -n, d = -d;
  int64_t q = n >= 0 ? (n + d / 2) / d : -((-n + d / 2) / d);
  if (q > INT32_MAX) return INT32_MAX;
  if (q < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(q);
}

constexpr int32_t PixelsToHimetric(int32_t px) { return MulDivRound(px, kHimetricPerInch, kPixelsPerInch); }
constexpr int32_t HimetricToPixels(int32_t hm) { return MulDivRound(hm, kPixelsPerInch, kHimetricPerInch); }

}  // namespace pictures
