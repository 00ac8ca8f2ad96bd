// Names from the dynamic section of a 64-bit little-endian ELF file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace winfs {

// The names the dynamic section of the file at `linuxPath` gives under `tag`,
// in its order (DT_NEEDED: the libraries it needs; DT_SONAME: its own name);
// empty when it gives none, or the file is not such a file or cannot be read.
std::vector<std::string> ElfDynamicNames(const std::string& linuxPath, int64_t tag);

}  // namespace winfs
