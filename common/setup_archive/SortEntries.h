// The stable sort of the install engine's file list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pkstub {

struct SortEntry {
  std::string key;
  int32_t index = 0;
};

// Merge sort of list[first..last] (inclusive) by key, compared byte by
// byte; entries with equal keys keep their order. Bounds outside the list
// are cut to it.
void SortEntries(std::vector<SortEntry>& list, int64_t first, int64_t last);

}  // namespace pkstub
