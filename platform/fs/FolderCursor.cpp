#include "platform/fs/FolderCursor.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/fs/Internal.h"
#include "platform/text/Strings.h"

namespace winfs {

using detail::Fd;

namespace {
// Folders of the current path that stay open: the nearest ones and every
// 16th, so that going back up opens at most 15 parts again while a chain of
// thousands of folders holds a few hundred descriptors at most.
constexpr size_t kNear = 16;
constexpr size_t kStride = 16;

bool IsRealEntry(int dirFd, const std::string& name) {
  struct stat st {};
  return ::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISLNK(st.st_mode);
}
using Listing = std::unordered_map<std::string, std::string>;

// Keeps the first real entry (byte order) of each folded name; a name that
// only links carry maps to "".
void Remember(Listing& listing, const std::string& entry, bool link = false) {
  auto [it, fresh] = listing.try_emplace(text::LCase(entry), link ? std::string() : entry);
  if (!fresh && !link && (it->second.empty() || entry < it->second)) it->second = entry;
}
}  // namespace

struct FolderCursor::Level {
  std::string given;   // the part as asked for
  std::string onDisk;  // the entry it stands for
  Fd fd;               // closed for folders far above the current one
  std::optional<Listing> listing;  // read once, then kept up to date
};

FolderCursor::FolderCursor(std::filesystem::path root) : root_(std::move(root)) {}
FolderCursor::~FolderCursor() = default;

std::string FolderCursor::lookup(Level& level, int fd, const std::string& name, bool* absent) {
  if (absent) *absent = false;
  if (!level.listing) {
    if (IsRealEntry(fd, name)) return name;
    level.listing.emplace();
    Fd list{::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    DIR* dir = list.ok() ? ::fdopendir(list.get()) : nullptr;
    if (dir) {
      list.release();
      while (const dirent* e = ::readdir(dir)) {
        const std::string entry(e->d_name);
        if (entry == "." || entry == "..") continue;
        const bool link = e->d_type == DT_LNK || (e->d_type == DT_UNKNOWN && !IsRealEntry(::dirfd(dir), entry));
        Remember(*level.listing, entry, link);
      }
      ::closedir(dir);
    }
  }
  const auto it = level.listing->find(text::LCase(name));
  if (it == level.listing->end()) {
    if (absent) *absent = true;
    return name;
  }
  if (it->second == name || IsRealEntry(fd, name)) return name;
  if (!it->second.empty() && IsRealEntry(fd, it->second)) return it->second;
  return name;
}

int FolderCursor::reopen(size_t level) {
  size_t from = level;
  while (!levels_[from]->fd.ok()) --from;  // the root is always open
  for (size_t i = from + 1; i <= level; ++i) {
    levels_[i]->fd = Fd{detail::OpenPartNoLinks(levels_[i - 1]->fd.get(), levels_[i]->onDisk, O_PATH | O_DIRECTORY)};
    if (!levels_[i]->fd.ok()) return -1;
  }
  return levels_[level]->fd.get();
}

void FolderCursor::shed() {
  const size_t n = levels_.size();
  if (n > kNear + 1 && (n - kNear - 1) % kStride != 0) levels_[n - kNear - 1]->fd.reset();
}

int FolderCursor::MoveTo(const std::vector<std::string>& parts, bool make) {
  if (levels_.empty()) {
    Fd root{::open(root_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)};
    if (!root.ok()) return -1;
    levels_.push_back(std::make_unique<Level>());
    levels_[0]->fd = std::move(root);
  }
  size_t same = 0;
  while (same < parts.size() && same + 1 < levels_.size() && levels_[same + 1]->given == parts[same]) ++same;
  levels_.resize(same + 1);
  if (!levels_.back()->fd.ok() && reopen(same) < 0) {
    const int err = errno;
    levels_.resize(1);  // the tree changed under us: the next move walks from the root
    errno = err;
    return -1;
  }
  for (size_t i = same; i < parts.size(); ++i) {
    Level& parent = *levels_.back();
    const int parentFd = parent.fd.get();
    const std::string name = lookup(parent, parentFd, parts[i], nullptr);
    Fd fd{detail::OpenPartNoLinks(parentFd, name, O_PATH | O_DIRECTORY)};
    bool made = false;
    if (!fd.ok() && errno == ENOENT && make) {
      made = ::mkdirat(parentFd, name.c_str(), 0777) == 0;
      if (!made && errno != EEXIST) return -1;
      if (made && parent.listing) Remember(*parent.listing, name);
      fd = Fd{detail::OpenPartNoLinks(parentFd, name, O_PATH | O_DIRECTORY)};
    }
    if (!fd.ok()) return -1;
    auto level = std::make_unique<Level>();
    level->given = parts[i];
    level->onDisk = name;
    level->fd = std::move(fd);
    if (made) level->listing.emplace();
    levels_.push_back(std::move(level));
    shed();
  }
  return levels_.back()->fd.get();
}

std::string FolderCursor::Entry(const std::string& name, bool* absent) {
  if (levels_.empty()) {
    if (absent) *absent = false;
    return name;
  }
  Level& top = *levels_.back();
  return lookup(top, top.fd.get(), name, absent);
}

void FolderCursor::Added(const std::string& name) {
  if (!levels_.empty() && levels_.back()->listing) Remember(*levels_.back()->listing, name);
}

}  // namespace winfs
