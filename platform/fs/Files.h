// File-system calls on Windows-style paths (see Paths.h); every call maps its
// path through Resolve and reports failure by its result, never by throwing.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace winfs {

// Whether a replacing write waits until its data and the rename are on disk.
enum class Flush : uint8_t { None, ToDisk };
// What a replacing write does with a target that is not a regular file.
enum class SpecialTarget : uint8_t {
  Refuse,     // fails with errno ENOTSUP; the target stays as it is
  WriteInto,  // a device, pipe or socket (also through a link) is opened and written as it is
};

bool FileExists(std::string_view path);    // a file (not a folder)
bool FolderExists(std::string_view path);
bool PathExists(std::string_view path);    // a file or a folder

// Length of a file in bytes; empty when it is missing or a folder.
std::optional<int64_t> FileLen(std::string_view path);
// Last-modified time of a file or folder; empty when it cannot be read.
std::optional<std::chrono::system_clock::time_point> FileDateTime(std::string_view path);

bool MkDir(std::string_view path);    // one level; false when it exists or its parent is missing
bool RmDir(std::string_view path);    // an empty folder
bool Kill(std::string_view path);     // a file
bool Rename(std::string_view from, std::string_view to);
bool FileCopy(std::string_view from, std::string_view to);

// Whole file; empty when it cannot be read or is larger than `limit`.
std::optional<std::string> ReadFileBytes(std::string_view path,
                                         size_t limit = std::numeric_limits<size_t>::max());
// Replaces the file whole through ReplacingFile (ReplacingFile.h): a reader
// sees the old or the new content, never a part; a replaced file keeps its
// mode, a new one gets 0666 less the umask. A target that is not a regular
// file is refused or written into, as `special` says.
bool WriteFileBytes(std::string_view path, std::string_view bytes, Flush flush = Flush::None,
                    SpecialTarget special = SpecialTarget::Refuse);

struct FolderEntry {
  std::string name;
  bool folder = false;
};
// Entries of a folder, sorted by name without regard to case; empty when the
// folder cannot be read.
std::vector<FolderEntry> ListFolder(std::string_view path);

// The process's file-creation mask, read once (reading it by setting it would
// change it for a moment for every thread).
mode_t ProcessUmask();

// A new file in the folder `dirFd` named `prefix` and six random characters,
// made with O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode 0600, open for reading and
// writing; its name goes to `name`. -1 when none could be made.
int CreateTempIn(int dirFd, std::string_view prefix, std::string* name);
// All of `bytes` written to the open descriptor `fd`.
bool WriteAllTo(int fd, std::string_view bytes);
// Replaces `leaf` in the folder `dirFd` as WriteFileBytes does.
bool ReplaceFileAt(int dirFd, const std::string& leaf, std::string_view bytes, Flush flush = Flush::None);

}  // namespace winfs
