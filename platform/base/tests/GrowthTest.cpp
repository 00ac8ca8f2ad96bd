/*
 * Checks that GrowthRatio keeps work growing with n under kMaxGrowth and puts work growing with n
 * squared above it.
 */
#include "platform/base/Growth.h"

#include <gtest/gtest.h>


namespace {

// Tells linear from quadratic work; the bound sits between them.
TEST(Growth, TellsLinearFromQuadraticWork) {
  // The volatile sink keeps the compiler from dropping the loops, so the measured work really
  // runs.
  volatile size_t sink = 0;
  const auto linear = [&](size_t n) {
    return [&sink, n] {
      for (size_t i = 0; i < n * 64; ++i) sink = sink + (i ^ n);
    };
  };
  const auto quadratic = [&](size_t n) {
    return [&sink, n] {
      for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j) sink = sink + (i ^ j);
    };
  };
  EXPECT_LT(kvbase::GrowthRatio(100000, linear), kvbase::kMaxGrowth);
  EXPECT_GT(kvbase::GrowthRatio(800, quadratic), kvbase::kMaxGrowth);
}

}  // namespace
