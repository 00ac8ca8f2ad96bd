// Helpers shared by the files of platform/fs; not for other folders.
#pragma once

#include <unistd.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace winfs::detail {

// Closes a descriptor when it goes out of scope.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(Fd&& o) noexcept : fd_(o.release()) {}
  Fd& operator=(Fd&& o) noexcept {
    if (this != &o) reset(o.release());
    return *this;
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;

  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset(int fd = -1);

 private:
  int fd_;
};

// Parts of a name split at "\" and "/"; empty parts are dropped.
std::vector<std::string> Split(std::string_view s);
// "." dropped, ".." removes the previous part but never climbs above the root.
std::vector<std::string> Normalise(const std::vector<std::string>& parts);

bool IsDriveLetter(char c);
bool WriteAll(int fd, std::string_view bytes);
// A regular file read whole from `fd` (opened O_NONBLOCK, so that a FIFO
// never blocks); other kinds and files larger than `limit` are refused.
std::optional<std::string> ReadOpened(int fd, size_t limit);

}  // namespace winfs::detail

namespace winfs::detail {
// One part opened beneath `dirFd`, never through a link (Beneath.cpp).
int OpenPartNoLinks(int dirFd, const std::string& part, int flags, mode_t mode = 0);
}  // namespace winfs::detail
