/*
 * Wraps one read-only descriptor whose length Open takes once from fstat. Every read takes a
 * position counted from 1 and is checked against that stored length before pread runs. Moves hand
 * the descriptor over and leave -1 behind, so only one object ever closes it.
 */
#include "common/setup_archive/ArchiveFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace pkstub {

std::optional<ArchiveFile> ArchiveFile::Open(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  // Only a regular file is accepted, since its st_size is the length every later read is checked
  // against.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  return ArchiveFile(fd, static_cast<int64_t>(st.st_size));
}

ArchiveFile::ArchiveFile(ArchiveFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), length_(other.length_) {}

ArchiveFile& ArchiveFile::operator=(ArchiveFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    length_ = other.length_;
  }
  return *this;
}

ArchiveFile::~ArchiveFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<std::vector<uint8_t>> ArchiveFile::readAt(int64_t position, int64_t count) const {
  if (count < 0 || count > length_) return std::nullopt;
  std::vector<uint8_t> out(static_cast<size_t>(count));
  if (!readInto(position, out)) return std::nullopt;
  return out;
}

bool ArchiveFile::readInto(int64_t position, std::span<uint8_t> out) const {
  const auto count = static_cast<int64_t>(out.size());
  // Written as a subtraction so no sum can overflow: with length 120, position 1 and count 120
  // pass, while position 2 with count 120 fails.
  if (position < 1 || position - 1 > length_ || count > length_ - (position - 1)) return false;
  size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = ::pread(fd_, out.data() + done, out.size() - done,
                              static_cast<off_t>(position - 1 + static_cast<int64_t>(done)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;  // the file shrank meanwhile
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace pkstub
