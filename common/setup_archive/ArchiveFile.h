// Positioned reads of the file that holds a setup archive (the installer
// program itself, or an archive of its own).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace pkstub {

class ArchiveFile {
 public:
  // Opens for shared reading; empty when the file cannot be opened.
  static std::optional<ArchiveFile> Open(const std::filesystem::path& path);

  ArchiveFile(ArchiveFile&& other) noexcept;
  ArchiveFile& operator=(ArchiveFile&& other) noexcept;
  ArchiveFile(const ArchiveFile&) = delete;
  ArchiveFile& operator=(const ArchiveFile&) = delete;
  ~ArchiveFile();

  int64_t length() const { return length_; }
  int fd() const { return fd_; }
  // `count` bytes at `position` (from 1); empty unless all of them lie
  // inside the file.
  std::optional<std::vector<uint8_t>> readAt(int64_t position, int64_t count) const;
  // The same into `out` (its size is the count); false unless all of them
  // lie inside the file.
  bool readInto(int64_t position, std::span<uint8_t> out) const;

 private:
  ArchiveFile(int fd, int64_t length) : fd_(fd), length_(length) {}
  int fd_ = -1;
  int64_t length_ = 0;
};

}  // namespace pkstub
