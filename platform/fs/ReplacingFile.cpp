#include "platform/fs/ReplacingFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/fs/Internal.h"

namespace winfs {

using detail::Fd;

namespace {

// Random characters CreateTempIn puts behind the prefix.
constexpr size_t kRandomPart = 6;
constexpr size_t kNameMax = 255;
constexpr std::string_view kTempMark = ".~kv";

bool IsRandomPart(std::string_view s) {
  if (s.size() != kRandomPart) return false;
  for (const char c : s)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

bool SyncFolder(int dirFd) {
  Fd d{::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  return d.ok() && ::fsync(d.get()) == 0;
}

// Whether `leaf` in `dirFd` names something other than a regular file, a
// link to one or a dangling link: those are not renamed over.
bool IsSpecial(int dirFd, const std::string& leaf) {
  struct stat st {};
  if (::fstatat(dirFd, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (S_ISLNK(st.st_mode) && ::fstatat(dirFd, leaf.c_str(), &st, 0) != 0) return false;
  return !S_ISREG(st.st_mode);
}

// The special file `leaf` opened for writing (a pipe without a reader is
// refused rather than waited for); -1 for a folder, a regular file put in
// its place meanwhile, or what cannot be opened.
int OpenSpecial(int dirFd, const std::string& leaf) {
  Fd f{::openat(dirFd, leaf.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
  struct stat st {};
  if (!f.ok() || ::fstat(f.get(), &st) != 0) return -1;
  if (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) {
    errno = ENOTSUP;
    return -1;
  }
  const int flags = ::fcntl(f.get(), F_GETFL);
  if (flags < 0 || ::fcntl(f.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return -1;
  return f.release();
}

}  // namespace

std::string TempPrefixFor(std::string_view leaf) {
  const size_t room = kNameMax - 1 - kTempMark.size() - kRandomPart;
  std::string prefix = ".";
  prefix.append(leaf.substr(0, room));
  prefix.append(kTempMark);
  return prefix;
}

void RemoveStaleTemps(int dirFd, std::string_view leaf) {
  const std::string prefix = TempPrefixFor(leaf);
  const int listFd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listFd < 0) return;
  DIR* dir = ::fdopendir(listFd);
  if (!dir) {
    ::close(listFd);
    return;
  }
  const uid_t me = ::geteuid();
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view name = e->d_name;
    if (!name.starts_with(prefix) || !IsRandomPart(name.substr(prefix.size()))) continue;
    Fd f{::openat(dirFd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    struct stat opened {}, named {};
    if (!f.ok() || ::fstat(f.get(), &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_uid != me) continue;
    // A writer at work holds the lock; the name must still be this file.
    if (::flock(f.get(), LOCK_EX | LOCK_NB) != 0) continue;
    if (::fstatat(dirFd, e->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == opened.st_dev &&
        named.st_ino == opened.st_ino)
      ::unlinkat(dirFd, e->d_name, 0);
  }
  ::closedir(dir);
}

ReplacingFile::~ReplacingFile() {
  Discard();
  if (dir_ >= 0) ::close(dir_);
}

void ReplacingFile::Discard() {
  inPlace_ = false;
  if (fd_ >= 0) {
    if (!temp_.empty()) ::unlinkat(dir_, temp_.c_str(), 0);
    ::close(fd_);  // unlinked first: the lock keeps a cleaner away until then
    fd_ = -1;
  }
  temp_.clear();
}

bool ReplacingFile::Open(const std::filesystem::path& target, SpecialTarget special) {
  const std::filesystem::path folder = target.parent_path();
  Fd dir{::open(folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)};
  return dir.ok() && Open(dir.get(), target.filename().native(), special);
}

bool ReplacingFile::Open(int dirFd, std::string_view leaf, SpecialTarget special) {
  if (fd_ >= 0 || leaf.empty() || leaf == "." || leaf == ".." || leaf.find('/') != std::string_view::npos) {
    errno = EINVAL;
    return false;
  }
  // A reused object replaces in the folder it is given now.
  const int dir = ::fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
  if (dir < 0) return false;
  if (dir_ >= 0) ::close(dir_);
  dir_ = dir;
  leaf_ = leaf;
  failed_ = false;
  if (IsSpecial(dir_, leaf_)) {
    if (special == SpecialTarget::Refuse) {
      errno = ENOTSUP;
      return false;
    }
    fd_ = OpenSpecial(dir_, leaf_);
    inPlace_ = fd_ >= 0;
    return inPlace_;
  }
  RemoveStaleTemps(dir_, leaf_);
  const std::string prefix = TempPrefixFor(leaf_);
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::string name;
    Fd f{CreateTempIn(dir_, prefix, &name)};
    if (!f.ok()) return false;
    struct stat st {};
    // A cleaner that took the new file before its lock has unlinked it.
    if (::flock(f.get(), LOCK_EX) == 0 && ::fstat(f.get(), &st) == 0 && st.st_nlink > 0) {
      fd_ = f.release();
      temp_ = std::move(name);
      return true;
    }
  }
  errno = EAGAIN;
  return false;
}

bool ReplacingFile::Write(const void* data, size_t n) {
  if (fd_ < 0 || failed_) return false;
  if (!detail::WriteAll(fd_, std::string_view(static_cast<const char*>(data), n))) failed_ = true;
  return !failed_;
}

bool ReplacingFile::Commit(Flush flush) {
  if (fd_ < 0 || failed_) {
    Discard();
    return false;
  }
  if (inPlace_) {
    inPlace_ = false;
    return ::close(std::exchange(fd_, -1)) == 0;
  }
  // The mode of the file replaced (a link is replaced, not followed).
  struct stat old {};
  mode_t mode = 0666 & ~ProcessUmask();
  if (::fstatat(dir_, leaf_.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode)) mode = old.st_mode & 07777;
  bool ok = ::fchmod(fd_, mode) == 0;
  if (ok && flush == Flush::ToDisk) ok = ::fsync(fd_) == 0;
  // Closing reports late write errors; a second descriptor keeps the lock
  // until the rename is done.
  const int lock = ok ? ::fcntl(fd_, F_DUPFD_CLOEXEC, 0) : -1;
  ok = lock >= 0 && ::close(std::exchange(fd_, -1)) == 0;
  // A special file put in the target's place meanwhile stays.
  if (ok && IsSpecial(dir_, leaf_)) {
    ok = false;
    errno = ENOTSUP;
  }
  if (ok) ok = ::renameat(dir_, temp_.c_str(), dir_, leaf_.c_str()) == 0;
  const int err = errno;
  if (!ok && !temp_.empty()) ::unlinkat(dir_, temp_.c_str(), 0);
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  if (lock >= 0) ::close(lock);
  temp_.clear();
  if (!ok) {
    errno = err;
    return false;
  }
  return flush != Flush::ToDisk || SyncFolder(dir_);
}

}  // namespace winfs
