// A place in a folder tree beneath a root, for callers that make or open
// many files folder by folder (an installer's file list, sorted so that the
// files of one folder stand together).
//
// The cursor keeps the folders of its current path open, so that moving to
// a neighbouring folder opens only the parts that differ, each beneath its
// parent's handle and never through a symbolic link (the confined opens of
// Beneath.h); a link where a folder is expected makes the move fail. Each
// folder's entries are listed at most once while the cursor stays in it (a
// folder the cursor made itself is known to be empty), so that the lookup
// of names without regard to case costs no scan per file.
//
// Parts are plain names as ResolveBeneath checked them. Failures: -1 or
// false with errno set; nothing throws.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace winfs {

class FolderCursor {
 public:
  // `root` is a Linux folder of the program's choice (it may hold links);
  // it is opened on the first move.
  explicit FolderCursor(std::filesystem::path root);
  ~FolderCursor();
  FolderCursor(const FolderCursor&) = delete;
  FolderCursor& operator=(const FolderCursor&) = delete;

  // Moves to root/parts; with `make`, missing folders are made (0777 less
  // the umask). The folder's descriptor (owned by the cursor, valid until
  // the next move), or -1.
  int MoveTo(const std::vector<std::string>& parts, bool make);
  // The entry of the current folder that `name` stands for: itself when it
  // exists and is no link; else the first real entry (byte order) of the
  // same name without regard to case; else `name` (a new entry). `absent`
  // (may be null) is set when the folder's listing is known and holds no
  // entry of that name, not even a link: the name can be made without a look.
  std::string Entry(const std::string& name, bool* absent = nullptr);
  // Tells the cursor that `name` was made in the current folder.
  void Added(const std::string& name);

 private:
  struct Level;
  int reopen(size_t level);
  void shed();
  std::string lookup(Level& level, int fd, const std::string& name, bool* absent);

  std::filesystem::path root_;
  std::vector<std::unique_ptr<Level>> levels_;  // [0] is the root
};

}  // namespace winfs
