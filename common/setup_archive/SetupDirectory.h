// Walking the chunk chain of an inflated setup directory into the profile.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "common/setup_archive/SetupRecords.h"

namespace pkstub {

// Largest inflated directory the installer accepts: the shipped one, with a
// background picture, stays far below it.
inline constexpr uint64_t kMaxDirectorySize = 32ull << 20;

// Walks the chain from position 1. A chunk of type 1 sizes the profile's
// arrays, a chunk of type 2 reads the profile record into them; the walk
// ends at a header whose signature is not 1, at a read failure, at a
// nextPos that does not lead forward inside the directory, and (hostile
// data only) when type-1 counts could never fit in the directory or the
// chunks keep re-reading the same bytes. What was read stays. False only
// for a directory of 9 bytes or less.
bool LoadSetupProfile(std::span<const uint8_t> directory, SetupProfile& profile);

// The same for the inflated directory in a file. False when the path is
// empty, the file is missing, 9 bytes or shorter, or above kMaxDirectorySize.
bool LoadSetupProfile(std::string_view path, SetupProfile& profile);

}  // namespace pkstub
