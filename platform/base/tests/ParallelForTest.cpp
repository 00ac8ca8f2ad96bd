/*
 * Tests ParallelFor on three points: each index runs exactly once over several sizes and repeated
 * calls, a nested call completes with every cell written, and an exception thrown for one index
 * reaches the caller without leaving the pool unusable.
 */
#include "platform/base/ParallelFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <numeric>
#include <stdexcept>
#include <vector>

namespace kvbase {
namespace {

TEST(ParallelFor, EveryIndexRunsOnceInEveryBatch) {
  // Sizes 0 and 1 cover the empty and single-item cases. Three batches per size check that one
  // call leaves nothing behind that skips or repeats an index in the next.
  for (size_t n : {0u, 1u, 2u, 7u, 1000u}) {
    for (int batch = 0; batch < 3; ++batch) {
      // Atomic counters, because indices may run at the same time on different threads.
      std::vector<std::atomic<int>> calls(n);
      ParallelFor(n, [&](size_t i) { ++calls[i]; });
      for (size_t i = 0; i < n; ++i) ASSERT_EQ(calls[i].load(), 1) << "n " << n << " index " << i;
    }
  }
}

TEST(ParallelFor, ACallInsideACallWorksAlone) {
  std::vector<std::vector<int>> rows(16, std::vector<int>(50));
  ParallelFor(rows.size(), [&](size_t r) {
    ParallelFor(rows[r].size(), [&](size_t c) { rows[r][c] = static_cast<int>(r * 100 + c); });
  });
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].size(); ++c) ASSERT_EQ(rows[r][c], static_cast<int>(r * 100 + c));
}

TEST(ParallelFor, TheFirstFailureReachesTheCallerAndThePoolGoesOn) {
  std::atomic<int> done{0};
  EXPECT_THROW(ParallelFor(200,
                           [&](size_t i) {
                             if (i == 3) throw std::runtime_error("bad piece");
                             ++done;
                           }),
               std::runtime_error);
  // A full run after the throwing call shows that the pool still runs all 300 indices.
  std::vector<int> v(300);
  ParallelFor(v.size(), [&](size_t i) { v[i] = 1; });
  EXPECT_EQ(std::accumulate(v.begin(), v.end(), 0), 300);
}

}  // namespace
}  // namespace kvbase
