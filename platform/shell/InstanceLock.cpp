/*
 * Takes a per-user single-instance lock as an exclusive, non-blocking flock on
 * <folder>/<name>.lock. The folder must be a real folder owned by this user with no group or other
 * permission bits. The open descriptor is the lock.
 */
#include "platform/shell/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace shellapi {

namespace {

// lstat is used so that a link standing in the folder's place fails the check.
bool OwnPrivateFolder(const std::filesystem::path& dir) {
  struct stat st {};
  if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  return st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

}  // namespace

std::filesystem::path RuntimeFolder() {
  // XDG_RUNTIME_DIR is used only when it is absolute and private. The fallback's mkdir result goes
  // unchecked because Acquire checks the folder again.
  if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg == '/' && OwnPrivateFolder(xdg)) return xdg;
  std::error_code ec;
  const auto dir = std::filesystem::temp_directory_path(ec) / ("kevor3d-" + std::to_string(getuid()));
  mkdir(dir.c_str(), 0700);
  return dir;
}

InstanceLock::Result InstanceLock::Acquire(std::string_view name, std::unique_ptr<InstanceLock>* lock,
                                          const std::filesystem::path& folder) {
  lock->reset();
  const auto dir = folder.empty() ? RuntimeFolder() : folder;
  // A folder someone else owns or can write into could hold a planted lock.
  if (!OwnPrivateFolder(dir)) return Result::Unavailable;
  auto path = dir / (std::string(name) + ".lock");
  // O_NOFOLLOW refuses a link at the lock file. O_CLOEXEC keeps started programs from inheriting
  // the descriptor, and with it the lock.
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return Result::Unavailable;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Only EWOULDBLOCK means another holder has the lock; any other flock error gives Unavailable.
    const bool held = errno == EWOULDBLOCK;
    close(fd);
    return held ? Result::HeldElsewhere : Result::Unavailable;
  }
  lock->reset(new InstanceLock(fd, std::move(path)));
  return Result::Acquired;
}

InstanceLock::~InstanceLock() {
  // Closing the descriptor releases the flock; the lock file itself stays where it is.
  if (fd_ >= 0) close(fd_);
}

}  // namespace shellapi
