/*
 * Sorts part of the file list by merge sort. SortEntries cuts the bounds to the list and allocates
 * one scratch vector the size of the whole list. SortRange then sorts each half recursively,
 * merges the two halves into scratch at the same positions, and moves the merged run back into the
 * list.
 */
#include "common/setup_archive/SortEntries.h"

#include <algorithm>

namespace pkstub {

namespace {

void SortRange(std::vector<SortEntry>& list, std::vector<SortEntry>& scratch, size_t lower, size_t upper) {
  if (lower >= upper) return;
  // The middle rounds down: lower 0 and upper 3 give middle 1, so the halves are [0,1] and [2,3].
  const size_t middle = (lower + upper) / 2;
  SortRange(list, scratch, lower, middle);
  SortRange(list, scratch, middle + 1, upper);

  size_t left = lower, right = middle + 1, out = lower;
  while (left <= middle && right <= upper) {
    // The right entry goes first only when strictly smaller: equal keys keep their order.
    if (list[left].key > list[right].key) scratch[out++] = std::move(list[right++]);
    else scratch[out++] = std::move(list[left++]);
  }
  while (left <= middle) scratch[out++] = std::move(list[left++]);
  while (right <= upper) scratch[out++] = std::move(list[right++]);
  // Only scratch[lower..upper] is moved back; entries of scratch outside the run are left as they
  // are.
  std::move(scratch.begin() + static_cast<std::ptrdiff_t>(lower),
            scratch.begin() + static_cast<std::ptrdiff_t>(upper) + 1,
            list.begin() + static_cast<std::ptrdiff_t>(lower));
}

}  // namespace

void SortEntries(std::vector<SortEntry>& list, int64_t first, int64_t last) {
  if (list.empty()) return;
  first = std::max<int64_t>(first, 0);
  // Bounds are inclusive: with 4 entries and last 10, last becomes 3, and first -5 becomes 0.
  last = std::min<int64_t>(last, static_cast<int64_t>(list.size()) - 1);
  if (first >= last) return;
  // Scratch is as large as the whole list so that merge positions equal list positions.
  std::vector<SortEntry> scratch(list.size());
  SortRange(list, scratch, static_cast<size_t>(first), static_cast<size_t>(last));
}

}  // namespace pkstub
