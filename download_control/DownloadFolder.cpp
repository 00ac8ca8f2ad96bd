/*
 * Decides where downloads are written and turns a name supplied by a page into a file beneath that
 * folder. DownloadFolder tries, in order, the folder set through SetDownloadFolder, then the XDG
 * download folder (skipped when KV_TEST is "1"), then "Downloads" in the user base made private.
 * PlainFileName keeps only a name's last part, and TargetFile also rejects names that begin with a
 * dot before resolving the name beneath the folder. Both setters and readers share the one
 * function-local path.
 */
#include "download_control/DownloadFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "platform/fs/Folders.h"

namespace kvpublic {

namespace {

// The single chosen folder shared by SetDownloadFolder and DownloadFolder; empty means no choice.
std::filesystem::path& ChosenFolder() {
  static std::filesystem::path folder;
  return folder;
}

// An unset variable reads as an empty string, so a missing HOME makes XdgDownloadFolder give up.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// A real folder (not a link) of the user, with its identity.
bool OwnRealFolder(const std::filesystem::path& dir, struct stat* st) {
  // lstat does not follow links, so a symbolic link fails the S_ISDIR test; the owner must be the
  // effective user.
  return ::lstat(dir.c_str(), st) == 0 && S_ISDIR(st->st_mode) && st->st_uid == ::geteuid();
}

// XDG_DOWNLOAD_DIR of the user's folder settings ("$HOME/..." or absolute),
// when it is a real folder of the user other than the home folder itself
// (however the names are written: "$HOME/", "/home/u/." ...).
std::filesystem::path XdgDownloadFolder() {
  const std::filesystem::path home = Env("HOME");
  if (home.empty() || home.is_relative()) return {};
  std::ifstream in(winfs::XdgFolder("XDG_CONFIG_HOME", ".config") / "user-dirs.dirs");
  std::string line;
  while (std::getline(in, line)) {
    const std::string key = "XDG_DOWNLOAD_DIR=\"";
    // Only a line of the form XDG_DOWNLOAD_DIR="…" counts. The first such line decides, since each
    // branch below returns.
    if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"') continue;
    std::string value = line.substr(key.size(), line.size() - key.size() - 1);
    // Replaces the five characters "$HOME" with the home path: "$HOME/Downloads" becomes home +
    // "/Downloads".
    if (value.rfind("$HOME", 0) == 0) value = home.string() + value.substr(5);
    const std::filesystem::path dir(value);
    struct stat folder {}, homeFolder {};
    if (dir.is_relative() || !OwnRealFolder(dir, &folder)) return {};
    // Comparing device and inode catches the home folder however it is spelled, such as "$HOME/"
    // or a path ending in "/.".
    if (::stat(home.c_str(), &homeFolder) == 0 && folder.st_dev == homeFolder.st_dev &&
        folder.st_ino == homeFolder.st_ino)
      return {};
    return dir;
  }
  return {};
}

}  // namespace

std::filesystem::path DownloadFolder() {
  // A chosen relative path, or one that cannot be made private, yields empty with no fallback to
  // the other folders.
  if (!ChosenFolder().empty())
    return ChosenFolder().is_absolute() && winfs::CreatePrivateFolder(ChosenFolder()) ? ChosenFolder()
                                                                                      : std::filesystem::path();
  if (Env("KV_TEST") != "1") {
    if (auto xdg = XdgDownloadFolder(); !xdg.empty()) return xdg;
  }
  const std::filesystem::path base = winfs::UserBase();
  if (base.empty()) return {};
  auto own = base / "Downloads";
  // Empty when the folder cannot be created or made private, so callers then write nothing.
  return winfs::CreatePrivateFolder(own) ? own : std::filesystem::path();
}

void SetDownloadFolder(std::filesystem::path folder) { ChosenFolder() = std::move(folder); }

std::string PlainFileName(std::string_view given) {
  // Either separator ends the directory part: "a\\b/c.txt" gives "c.txt", and a trailing separator
  // leaves nothing.
  const size_t cut = given.find_last_of("\\/");
  std::string_view name = cut == std::string_view::npos ? given : given.substr(cut + 1);
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  // 255 is the usual file-name length limit.
  if (name.empty() || name == "." || name == ".." || name.size() > 255) return {};
  // Reading bytes as unsigned char lets bytes from 0x80 up, such as UTF-8 letters, through while
  // rejecting control bytes and DEL.
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F) return {};
  return std::string(name);
}

winfs::Beneath TargetFile(std::string_view given) {
  const std::string name = PlainFileName(given);
  // Hidden names are the user's settings (".bashrc", ".profile") wherever the
  // folder lies.
  if (name.empty() || name.front() == '.') return {};
  const std::filesystem::path folder = DownloadFolder();
  if (folder.empty()) return {};
  // The name is already a single plain component, so resolving it beneath the folder keeps the
  // file inside it.
  return winfs::ResolveBeneathFolder(folder, name);
}

}  // namespace kvpublic
