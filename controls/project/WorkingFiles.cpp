#include "controls/project/WorkingFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fs/Files.h"
#include "platform/fs/Paths.h"

namespace kevor {

WorkingFiles::WorkingFiles(const std::string& folder)
    : folder_(folder), fd_(::open(winfs::Resolve(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}

WorkingFiles::~WorkingFiles() {
  if (fd_ >= 0) ::close(fd_);
}

bool WorkingFiles::Write(const std::string& leaf, std::span<const uint8_t> bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (fd_ < 0) return winfs::WriteFileBytes(folder_ + "\\" + leaf, text);
  return winfs::ReplaceFileAt(fd_, leaf, text);
}

bool WorkingFiles::HasFolder(const std::string& leaf) const {
  if (fd_ < 0) return winfs::FolderExists(folder_ + "\\" + leaf);
  struct stat st {};
  return ::fstatat(fd_, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace kevor
