/*
 * Keeps track of the private download folders for installers under the temporary folder and
 * removes left-over ones. A folder counts as in use while some open file description holds an
 * exclusive flock on its ".lock" file, or while a readable /proc entry shows a process whose
 * program lies inside it. FolderLock takes that flock and keeps it until it is destroyed or
 * overwritten. RemoveStaleInstallerFolders adds name, type and owner tests to these checks before
 * deleting anything.
 */
#include "web_control/InstallerFolders.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>

#include "platform/fs/Paths.h"

namespace kvzmrt {

namespace {

namespace stdfs = std::filesystem;

constexpr const char* kLockFile = ".lock";

bool LockedElsewhere(const stdfs::path& folder) {
  // Opening read-only never creates the file, so a folder without ".lock" counts as not held;
  // O_NOFOLLOW refuses a symlink in its place.
  const int fd = ::open((folder / kLockFile).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  // A failing non-blocking try means another open description holds the lock. A successful try is
  // released again by the close below.
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  ::close(fd);
  return held;
}

// A process whose program file lies in the folder (only the user's own
// processes can be read).
bool ProgramRunsFrom(const stdfs::path& folder) {
  // The trailing slash stops "/tmp/kv_zmrt-abc123x/p" from matching the folder
  // "/tmp/kv_zmrt-abc123".
  const std::string inside = folder.string() + "/";
  std::error_code ec;
  for (const auto& p : stdfs::directory_iterator("/proc", ec)) {
    const std::string name = p.path().filename().string();
    // Only entries made of digits alone are process directories.
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code linkError;
    const std::string exe = stdfs::read_symlink(p.path() / "exe", linkError).string();
    if (!linkError && exe.rfind(inside, 0) == 0) return true;
  }
  return false;
}

}  // namespace

stdfs::path InstallerTempBase() {
  std::error_code ec;
  stdfs::path base;
  if (const char* t = std::getenv("TEMP"); t && *t) base = winfs::Resolve(t);
  if (!base.is_absolute() || !stdfs::is_directory(base, ec)) base = stdfs::temp_directory_path(ec);
  // A failure of the fallback, or a relative result, gives an empty path, which
  // RemoveStaleInstallerFolders and MakePrivateFolder both treat as nothing to do.
  return ec || !base.is_absolute() ? stdfs::path() : base;
}

FolderLock::FolderLock(const stdfs::path& folder) {
  // The file is created with mode 0600 when missing. A failed open, or a lock that is already
  // held, leaves fd_ at -1, so the object then marks nothing.
  fd_ = ::open((folder / kLockFile).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

FolderLock& FolderLock::operator=(FolderLock&& o) noexcept {
  if (this != &o) {
    // Closing the old descriptor first drops any lock this object held before it takes over the
    // other one's.
    if (fd_ >= 0) ::close(fd_);
    fd_ = o.fd_;
    o.fd_ = -1;
  }
  return *this;
}

bool InstallerFolderInUse(const stdfs::path& folder) { return LockedElsewhere(folder) || ProgramRunsFrom(folder); }

void RemoveStaleInstallerFolders(const stdfs::path& base) {
  if (base.empty()) return;
  std::error_code ec;
  for (const auto& entry : stdfs::directory_iterator(base, ec)) {
    const stdfs::path folder = entry.path();
    const std::string name = folder.filename().string();
    // Only names of the form the mkdtemp template gives pass: the prefix plus exactly six
    // characters.
    if (name.size() != std::string(kInstallerFolderPrefix).size() + 6 || name.rfind(kInstallerFolderPrefix, 0) != 0)
      continue;
    struct stat st {};
    // lstat does not follow links, so a symlink named like a folder, or a folder of another user,
    // is left alone.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) continue;
    if (InstallerFolderInUse(folder)) continue;
    std::error_code removeError;
    // Removal errors are ignored; anything that remains is met again on a later call.
    stdfs::remove_all(folder, removeError);
  }
}

}  // namespace kvzmrt
