// How the cost of a piece of work grows with its input: the work is run at
// sizes n and 4n and the ratio of their processor times returned. Linear work
// gives about 4, n log n a little more, quadratic work 16; a test fails above
// kMaxGrowth, so that such a regression fails on any machine, however fast
// or busy (processor time of this process, the best of a few runs).
#pragma once

#include <time.h>

#include <algorithm>
#include <cstddef>

namespace kvbase {

inline constexpr double kMaxGrowth = 6.0;

inline double ProcessSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// prepare(size) does the untimed set-up and returns the work to time (a
// callable without arguments). Choose n so that the work at n takes at
// least some tens of milliseconds, or the timer's grain dominates.
//
// A ratio above `bound` is measured anew, up to three times in all, and the
// least returned: a busy spell of the machine can spoil one measurement but
// seldom three, while work that really grows faster stays above every time.
template <class Prepare>
double GrowthRatio(size_t n, Prepare prepare, int runs = 3, double bound = kMaxGrowth) {
  double best = 1e300;
  for (int attempt = 0; attempt < 3 && best >= bound; ++attempt) {
    // The sizes take turns, so that a busy moment of the machine or a cold
    // cache weighs on both alike.
    double least[2] = {1e300, 1e300};
    for (int i = 0; i < runs; ++i)
      for (int k = 0; k < 2; ++k) {
        auto work = prepare(k == 0 ? n : 4 * n);
        const double start = ProcessSeconds();
        work();
        least[k] = std::min(least[k], ProcessSeconds() - start);
      }
    best = std::min(best, least[1] / std::max(least[0], 1e-6));
  }
  return best;
}

}  // namespace kvbase
