#include "platform/base/Growth.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

// Tells linear from quadratic work; the bound sits between them.
TEST(Growth, TellsLinearFromQuadraticWork) {
  volatile size_t sink = 0;
  const auto linear = [&](size_t n) {
    return [&sink, n] {
      std::vector<size_t> v(n * 64);
      std::iota(v.begin(), v.end(), size_t{0});
      for (size_t x : v) sink = sink + x;
    };
  };
  const auto quadratic = [&](size_t n) {
    return [&sink, n] {
      for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j) sink = sink + (i ^ j);
    };
  };
  EXPECT_LT(kvbase::GrowthRatio(200000, linear), kvbase::kMaxGrowth);
  EXPECT_GT(kvbase::GrowthRatio(1500, quadratic), kvbase::kMaxGrowth);
}

}  // namespace
