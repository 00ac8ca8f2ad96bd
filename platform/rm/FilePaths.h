// How the layer finds the files callers and .x files name: paths are the
// program's Windows-style texts (drive letters, '\' separators, another
// letter case than on disk) and go through winfs's one mapping; names inside
// .x files are looked up only as plain names inside the search folders.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rm {

// The regular file a caller's path denotes, mapped by winfs::Resolve.
std::optional<std::filesystem::path> ResolveFile(std::string_view path);

// A name without any folder part, drive, or "."/".." (what a .x file may name).
bool IsPlainFileName(std::string_view name);

// A plain name looked up in each folder of a ';'-separated search path, in order.
std::optional<std::filesystem::path> FindInSearchPath(std::string_view name, std::string_view searchPath);

// The whole file, or nothing when it is missing, unreadable or larger than maxBytes.
std::optional<std::vector<uint8_t>> ReadFileBytes(const std::filesystem::path& path, uint64_t maxBytes);

}  // namespace rm
