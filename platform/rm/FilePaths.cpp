/*
 * Maps the program's Windows-style paths to real files. Caller paths go through winfs::Resolve,
 * while plain names from .x files are tried in each search folder with letter case ignored. Files
 * are read whole under a size limit.
 */
#include "platform/rm/FilePaths.h"

#include <fstream>

#include "platform/fs/Paths.h"

namespace rm {

namespace fs = std::filesystem;

namespace {

bool IsRegular(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

// The entry of folder whose name equals name without regard to case.
std::optional<fs::path> FindIgnoringCase(const fs::path& folder, std::string_view name) {
  // The exact spelling is tried first, so the folder scan runs only on a miss. When several case
  // variants exist, the scan returns the first one the directory iterator yields.
  const fs::path exact = folder / fs::path(std::string(name));
  if (IsRegular(exact)) return exact;
  std::error_code ec;
  fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec);
  if (ec) return std::nullopt;
  for (const auto& entry : it) {
    if (winfs::SameName(entry.path().filename().string(), name) && IsRegular(entry.path())) return entry.path();
  }
  return std::nullopt;
}

}  // namespace

std::optional<fs::path> ResolveFile(std::string_view path) {
  // A NUL inside the text could not reach the file system intact, so such paths resolve to
  // nothing.
  if (path.empty() || path.find('\0') != std::string_view::npos) return std::nullopt;
  // Drive letters, separators and letter case go through the program's one path mapping.
  const fs::path mapped = winfs::Resolve(path);
  if (IsRegular(mapped)) return mapped;
  return std::nullopt;
}

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // The explicit length of 4 keeps the NUL in the set of rejected characters.
  return name.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos;
}

std::optional<fs::path> FindInSearchPath(std::string_view name, std::string_view searchPath) {
  if (!IsPlainFileName(name)) return std::nullopt;
  size_t start = 0;
  // Using <= lets the last segment, after the final ';', be read. Empty segments, such as the one
  // in "a;;b", are skipped.
  while (start <= searchPath.size()) {
    size_t end = searchPath.find(';', start);
    if (end == std::string_view::npos) end = searchPath.size();
    const std::string_view folder = searchPath.substr(start, end - start);
    if (!folder.empty()) {
      if (auto hit = FindIgnoringCase(winfs::Resolve(folder), name)) return hit;
    }
    start = end + 1;
  }
  return std::nullopt;
}

std::optional<std::vector<uint8_t>> ReadFileBytes(const fs::path& path, uint64_t maxBytes) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  // The size is checked before anything is allocated; an empty file gives an empty vector.
  if (ec || size > maxBytes) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) return std::nullopt;
  return bytes;
}

}  // namespace rm
