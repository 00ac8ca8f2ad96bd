// The private folders the control downloads installers into
// ("kv_zmrt-XXXXXX" under the temporary folder): held while in use, removed
// when the installer has ended, and left-over ones removed at the next start.
#pragma once

#include <filesystem>

namespace kvzmrt {

inline constexpr const char* kInstallerFolderPrefix = "kv_zmrt-";

// "TEMP" when it names a folder, else the system's temporary folder; empty
// when there is none (never relative to the current folder).
std::filesystem::path InstallerTempBase();

// Marks a folder as in use for as long as it lives (a lock on a file in it).
class FolderLock {
 public:
  FolderLock() = default;
  explicit FolderLock(const std::filesystem::path& folder);
  ~FolderLock();
  FolderLock(FolderLock&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  FolderLock& operator=(FolderLock&& o) noexcept;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_ = -1;
};

// In use: a FolderLock holds it, or a running process of this user was
// started from a program in it.
bool InstallerFolderInUse(const std::filesystem::path& folder);

// Removes the user's own installer folders below `base` that are not in use.
void RemoveStaleInstallerFolders(const std::filesystem::path& base);

}  // namespace kvzmrt
