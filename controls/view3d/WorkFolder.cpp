#include "controls/view3d/WorkFolder.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cctype>

#include "platform/fs/Folders.h"
#include "platform/fs/Paths.h"
#include "platform/text/Strings.h"

namespace kevor::view3d {

namespace fs = std::filesystem;

namespace {

constexpr const char* kPrefix = "KV3DTMP-";

// Folders left by programs of this user that ended without cleaning up.
void RemoveOrphans(const fs::path& parent) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(parent, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(kPrefix, 0) != 0) continue;
    const long pid = std::strtol(name.c_str() + std::char_traits<char>::length(kPrefix), nullptr, 10);
    if (pid <= 0 || pid == static_cast<long>(getpid())) continue;
    if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) fs::remove_all(entry.path(), ec);
  }
}

}  // namespace

WorkFolder::~WorkFolder() { Remove(); }

std::string WorkFolder::Path() {
  if (dir_.empty()) {
    static std::atomic<int> sequence{0};
    // On the private drive C: a download control may write into it.
    const fs::path drive = winfs::UsedDriveRoot('C');
    if (drive.empty()) return {};
    const fs::path parent = drive / "work";
    if (!winfs::CreatePrivateFolder(parent)) return {};
    RemoveOrphans(parent);
    dir_ = parent / (kPrefix + std::to_string(getpid()) + "-" + std::to_string(++sequence));
  }
  // Made again when it was removed; a link or a folder of someone else in
  // its place is not used.
  if (!winfs::CreatePrivateFolder(dir_.parent_path()) || !winfs::CreatePrivateFolder(dir_)) return {};
  return winfs::ToWindows(dir_);
}

std::string WorkFolder::File(std::string_view name) {
  const std::string folder = Path();
  return folder.empty() ? std::string() : folder + "\\" + std::string(name);
}

void WorkFolder::Clean() {
  if (Path().empty()) return;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir_, ec)) {
    const std::string name = text::AsciiLower(entry.path().filename().string());
    const std::string ext = text::AsciiLower(entry.path().extension().string());
    if (name == "1.~" || name == "2.~" || ext == ".bmp" || ext == ".x") fs::remove(entry.path(), ec);
  }
}

void WorkFolder::Remove() {
  if (dir_.empty()) return;
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

}  // namespace kevor::view3d
