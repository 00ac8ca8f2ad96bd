// The one way a file is replaced. The new content goes into a temporary file
// beside the target (O_EXCL | O_NOFOLLOW, mode 0600, locked while it is
// written) and is renamed over the target only by Commit, so a reader, a
// crash or a kill sees the old file whole or the new one whole. The replaced
// file's mode is kept (a new file gets 0666 less the umask, which is read,
// never set); Flush::ToDisk syncs the file before the rename and the folder
// after it. Temporary files of the same target that a killed writer left are
// removed when the next replacement starts; a writer still at work holds its
// file's lock, so its file is never taken.
//
// Only a regular file (or a link, which is itself replaced) is renamed over:
// a device, a pipe, a socket, a folder or a link to one of them is refused
// (ENOTSUP), or, for a caller that asks for it, written into in place.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/fs/Files.h"

namespace winfs {

class ReplacingFile {
 public:
  ReplacingFile() = default;
  ~ReplacingFile();  // an uncommitted temporary file is removed
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Starts replacing `leaf` in the folder `dirFd` (the descriptor is copied),
  // or the file at a Linux path (its folder opened without following a link
  // at the last part). False when no temporary file could be made, or while
  // an earlier Open waits for its Commit; after Commit (whatever it returns)
  // the object may replace another file, in any folder.
  bool Open(int dirFd, std::string_view leaf, SpecialTarget special = SpecialTarget::Refuse);
  bool Open(const std::filesystem::path& target, SpecialTarget special = SpecialTarget::Refuse);
  bool Write(const void* data, size_t n);
  bool Write(std::string_view bytes) { return Write(bytes.data(), bytes.size()); }
  // Gives the temporary file the mode, syncs as asked and renames it over the
  // target. False, with the target as it was, when any step fails.
  bool Commit(Flush flush = Flush::None);

  // The temporary file's name in the folder (empty before Open, and while
  // a special target is written into).
  const std::string& TempName() const { return temp_; }
  // The temporary file, for a writer that places its bytes itself (pwrite,
  // copy_file_range) and commits only what it knows to be whole; -1 when
  // there is none.
  int Descriptor() const { return fd_; }
  // The name being replaced.
  const std::string& Leaf() const { return leaf_; }

 private:
  void Discard();

  int dir_ = -1;
  int fd_ = -1;
  bool failed_ = false;
  bool inPlace_ = false;  // fd_ is the special target itself
  std::string leaf_;
  std::string temp_;
};

// Names of the temporary files that replace `leaf`: this prefix and six
// letters or digits.
std::string TempPrefixFor(std::string_view leaf);
// Removes the temporary files of `leaf` in `dirFd` whose writer is gone
// (their lock is free); files of other users and anything else are left.
void RemoveStaleTemps(int dirFd, std::string_view leaf);

}  // namespace winfs
