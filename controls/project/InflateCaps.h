// How large an inflated file may become before inflation counts as failed.
// Project and catalogue object files come from outside; the caps keep a
// small hostile file from filling the disk or the memory.
#pragma once

#include <cstdint>

namespace kevor {

inline constexpr uint64_t kDefaultProjectInflateCap = 512ull * 1024 * 1024;
inline constexpr uint64_t kDefaultObjectInflateCap = 64ull * 1024 * 1024;

uint64_t ProjectInflateCap();
void SetProjectInflateCap(uint64_t bytes);
uint64_t ObjectInflateCap();
void SetObjectInflateCap(uint64_t bytes);

}  // namespace kevor
