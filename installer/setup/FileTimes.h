// File times of the archive (100 ns steps since 1601, UTC) and of Linux.
#pragma once

#include <time.h>

#include <cstdint>

namespace pkstub {

// A Linux time as a file time; times before 1601 become 0 (no time).
uint64_t ToFileTime(const timespec& t);
// A file time as a time a file can carry: clamped to the range of the
// narrowest common file system (ext4: Dec 1901 to May 2446), so no value
// overflows and every file system stores the same. The installer sets this
// time and the uninstaller compares against it.
timespec FromFileTime(uint64_t ft);

}  // namespace pkstub
