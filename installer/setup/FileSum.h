// The check a KVSETUP carries of itself: a 64-bit sum of every byte of the
// file, its own eight bytes in the archive's trailer taken as zero. Four
// lanes of "xor a word in, multiply by an odd constant": each step is a
// bijection of the lane for a given word and one-to-one in the word for a
// given lane, so a change within one 8-byte word always changes the sum, and
// any other change does but for one chance in 2^64. Needs nothing but the
// C++ runtime: the launcher checks with it before anything else is used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace pkstub {

// Where the sum lies in the 120-byte trailer (in its reserved bytes): a
// mark, then the sum, little-endian.
inline constexpr size_t kSumMarkAt = 20, kSumAt = 24;
inline constexpr char kSumMark[4] = {'K', 'V', 'S', 'M'};

inline uint64_t FileSum(const uint8_t* p, size_t n) {
  constexpr uint64_t kOdd[4] = {0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull,
                                0xD6E8FEB86659FD93ull};
  uint64_t lane[4] = {1, 2, 3, 4};
  size_t at = 0;
  for (; at + 32 <= n; at += 32)
    for (int i = 0; i < 4; ++i) {
      uint64_t w;
      std::memcpy(&w, p + at + 8 * i, 8);
      lane[i] = (lane[i] ^ w) * kOdd[i];
    }
  for (; at < n; ++at) lane[0] = (lane[0] ^ p[at]) * kOdd[0];
  uint64_t sum = n;
  for (int i = 0; i < 4; ++i) sum = (sum ^ lane[i] ^ (lane[i] >> 29)) * kOdd[3 - i];
  return sum ^ (sum >> 32);
}

}  // namespace pkstub
