/*
 * Converts between archive file times and Linux timespecs; each function shifts the seconds by the
 * 1601-to-1970 offset and scales by 100 ns steps, and neither depends on the other.
 */
#include "installer/setup/FileTimes.h"

#include <algorithm>
#include <climits>

namespace pkstub {

namespace {
constexpr int64_t kPerSecond = 10000000;
constexpr int64_t kUnixEpoch = 11644473600;  // seconds from 1601 to 1970
}  // namespace

uint64_t ToFileTime(const timespec& t) {
  const int64_t seconds = static_cast<int64_t>(t.tv_sec) + kUnixEpoch;
  if (seconds < 0) return 0;
  // Nanoseconds below 100 are truncated, so a round trip through FromFileTime drops them.
  return static_cast<uint64_t>(seconds) * kPerSecond + static_cast<uint64_t>(t.tv_nsec / 100);
}

timespec FromFileTime(uint64_t ft) {
  constexpr int64_t kOldest = INT32_MIN, kNewest = 15032385535;
  const int64_t seconds = static_cast<int64_t>(ft / kPerSecond) - kUnixEpoch;  // |.| < 2^41
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(std::clamp(seconds, kOldest, kNewest));
  // Nanoseconds are kept only when the clamp changed nothing; e.g. ft = 11644473600×10^7 + 5 gives
  // tv_sec 0, tv_nsec 500.
  if (ts.tv_sec == seconds) ts.tv_nsec = static_cast<long>(ft % kPerSecond) * 100;
  return ts;
}

}  // namespace pkstub
