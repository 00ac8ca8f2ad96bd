/*
 * Holds one working folder open as a directory descriptor and writes, removes and checks leaf
 * names relative to it. If the folder cannot be opened even after it is made, each method falls
 * back to the path-based winfs call on folder_, a backslash and the leaf.
 */
#include "controls/project/WorkingFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fs/Files.h"
#include "platform/fs/Paths.h"

namespace kevor {

namespace {
int OpenFolder(const std::string& folder) {
  return ::open(winfs::Resolve(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}
}  // namespace

WorkingFiles::WorkingFiles(const std::string& folder) : folder_(folder), fd_(OpenFolder(folder)) {
  if (fd_ < 0 && winfs::MkDir(folder)) fd_ = OpenFolder(folder);
}

WorkingFiles::~WorkingFiles() {
  if (fd_ >= 0) ::close(fd_);
}

bool WorkingFiles::Write(const std::string& leaf, std::span<const uint8_t> bytes) {
  if (fd_ < 0) return winfs::WriteFileBytes(folder_ + "\\" + leaf, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
  // Names with a slash, or names that mean the folder itself or its parent, are refused, so openat
  // stays inside the folder.
  if (leaf.empty() || leaf == "." || leaf == ".." || leaf.find('/') != std::string::npos) return false;
  // O_NOFOLLOW makes the open fail when the leaf is a link.
  const int f = ::openat(fd_, leaf.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (f < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(f, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A zero count or any other error stops the loop early, and the short count then makes Write
    // return false.
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return ::close(f) == 0 && done == bytes.size();
}

bool WorkingFiles::Remove(const std::string& leaf) {
  if (fd_ < 0) return winfs::Kill(folder_ + "\\" + leaf);
  return leaf.find('/') == std::string::npos && ::unlinkat(fd_, leaf.c_str(), 0) == 0;
}

bool WorkingFiles::HasFolder(const std::string& leaf) const {
  if (fd_ < 0) return winfs::FolderExists(folder_ + "\\" + leaf);
  struct stat st {};
  return ::fstatat(fd_, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace kevor
