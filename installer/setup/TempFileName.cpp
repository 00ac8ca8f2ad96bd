/*
 * Hands out temporary file names inside a private folder made under a base folder. NewTempFileName
 * advances the shared counter, picks the base from TEMP, TMP or the installer's folder, asks
 * PrivateFolders for that base's mkdtemp folder (making it on first use), and joins the local
 * time, the counter and the extension. The folders live in a function-local static whose
 * destructor removes the empty ones at exit; RemoveTempFolders does the same earlier.
 */
#include "installer/setup/TempFileName.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <map>

#include "installer/setup/SystemFolders.h"
#include "common/setup_archive/TextUtilities.h"
#include "platform/fs/Files.h"
#include "platform/fs/Folders.h"
#include "platform/fs/Paths.h"
#include "platform/win/Clock.h"

namespace pkstub {

int32_t TempFileCounter = 0;

namespace {

constexpr int32_t kMaxCounter = 99999;

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// The private folders made inside each base folder; emptied ones go at exit.
class PrivateFolders {
 public:
  ~PrivateFolders() { removeEmpty(); }

  // Linux paths only: at exit the path mapping may be gone.
  void removeEmpty() {
    std::error_code ec;
    // std::filesystem::remove fails on a folder that still holds files and the error code absorbs
    // it, so only emptied folders go.
    for (const auto& [base, dir] : made_) std::filesystem::remove(dir.onDisk, ec);  // only while empty
    made_.clear();
  }

  std::string in(const std::string& base) {
    auto it = made_.find(base);
    // A folder made before is reused only while it still exists; if it was removed, a new one is
    // made and replaces the map entry.
    if (it != made_.end() && winfs::FolderExists(it->second.windows)) return it->second.windows;
    Folder dir = make(base);
    // When mkdtemp fails in the base, the user base is tried instead, but the result is still
    // filed under the original base, so later calls find it there.
    if (dir.windows.empty()) dir = make(winfs::ToWindows(winfs::UserBase()));
    made_[base] = dir;
    return dir.windows;
  }

 private:
  struct Folder {
    std::string windows;
    std::filesystem::path onDisk;
  };

  // mkdtemp gives mode 0700 and a name no other process holds.
  static Folder make(const std::string& base) {
    std::string pattern = (winfs::Resolve(base) / "KVSETUP-XXXXXX").string();
    // An empty Folder is what in() takes as the cue to fall back.
    if (!mkdtemp(pattern.data())) return {};
    return {winfs::ToWindows(pattern), pattern};
  }

  std::map<std::string, Folder> made_;
};

std::string BaseFolder() {
  std::string folder = Env("TEMP");
  if (folder.empty()) folder = Env("TMP");
  // A TEMP that names no existing folder is dropped without trying TMP; the installer's folder is
  // used then.
  if (!folder.empty() && !winfs::FolderExists(folder)) folder.clear();
  if (folder.empty()) folder = InstallerFolder();
  return folder;
}

std::string TimeStamp() {
  win::SYSTEMTIME t;
  win::GetLocalTime(&t);
  char buf[40];
  // The year is taken modulo 100 and every field is padded to two digits, so 9 minutes gives 09.
  std::snprintf(buf, sizeof buf, "%02u%02u%02u%02u%02u%02u", t.wYear % 100u, t.wMonth, t.wDay, t.wHour,
                t.wMinute, t.wSecond);
  return buf;
}

std::string Extension(std::string_view extension) {
  if (extension.empty()) return ".TMP";
  if (extension.front() == '.') return std::string(extension);
  return "." + std::string(extension);
}

PrivateFolders& Folders() {
  static PrivateFolders folders;
  return folders;
}

}  // namespace

void RemoveTempFolders() { Folders().removeEmpty(); }

std::string NewTempFileName(std::string_view extension) {
  PrivateFolders& folders = Folders();
  // Wraps to 1 after 99999, and also restarts at 1 when the counter was set to zero or below from
  // outside, since it is extern.
  if (++TempFileCounter > kMaxCounter || TempFileCounter < 1) TempFileCounter = 1;

  char counter[8];
  // %05d pads to five digits, so 42 becomes 00042; eight bytes hold 99999 and the terminator.
  std::snprintf(counter, sizeof counter, "%05d", TempFileCounter);
  const std::string name = AddBackslash(folders.in(BaseFolder())) + TimeStamp() + counter + Extension(extension);
  winfs::Kill(name);
  return name;
}

}  // namespace pkstub
