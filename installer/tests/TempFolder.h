// A private scratch folder for one test, removed with everything in it.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "installer/setup/SetupArchive.h"

namespace installer_test {

class TempFolder {
 public:
  // mkdtemp fills in the trailing XXXXXX of the writable pattern in place, so the buffer becomes
  // the new folder's name; on failure the constructor throws, so every constructed TempFolder has
  // a folder.
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kvsetup-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempFolder() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  // Copies are deleted because each copy would remove the same folder when destroyed.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // Creates or truncates the named file in the folder and returns its path; a failed open or write
  // is not reported.
  std::filesystem::path write(const std::string& name, std::span<const uint8_t> bytes) const {
    auto p = path_ / name;
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<std::streamsize>(bytes.size()));
    return p;
  }

 private:
  std::filesystem::path path_;
};

// Each character of s becomes one byte, with no terminator added.
inline std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

// The content an entry extracts to: no bytes for an entry of size 0, empty
// when extraction fails (which must leave no file behind).
inline std::optional<std::vector<uint8_t>> ReadMember(const pkstub::ArchiveFile& file,
                                                      const pkstub::SetupFileEntry& entry) {
  // An empty entry returns an empty vector without calling ExtractMember.
  if (entry.size == 0) return std::vector<uint8_t>{};
  TempFolder dir;
  const auto target = dir.path() / "member";
  if (!pkstub::ExtractMember(file, entry, target.string())) {
    // The scratch folder must be empty as a whole, so a failed extraction that left a stray file
    // under any other name is caught too.
    if (std::filesystem::exists(target) || !std::filesystem::is_empty(dir.path()))
      throw std::runtime_error("a failed extraction left a file");
    return std::nullopt;
  }
  std::ifstream in(target, std::ios::binary);
  return std::vector<uint8_t>{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace installer_test
