/*
 * Probes whether the installer can write where it needs to. PlaceCause explains in German why a
 * target folder is unusable, checking in turn for a link, a file, a read-only or full disk,
 * missing write permission, and missing link support. CanWriteSystemDir writes a one-line file
 * into the system folder and reads it back. CanWriteRegistry stores a time stamp under the
 * machine-wide installer key, reads it and deletes it, then removes the keys that were left empty.
 */
#include "installer/setup/AccessChecks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>

#include "installer/setup/SystemFolders.h"
#include "common/setup_archive/TextUtilities.h"
#include "platform/fs/Beneath.h"
#include "platform/registry/Registry.h"
#include "platform/win/Clock.h"

namespace pkstub {

namespace {

constexpr const char* kCheckLine = "Installer";
constexpr const char* kCheckKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Installer";
constexpr const char* kCheckValue = "CheckDate";

// "dd.mm.yyyy hh:nn:ss"
std::string NowText() {
  // The stamp has only second resolution, which is enough because the check compares it against
  // its own read-back.
  win::SYSTEMTIME t;
  win::GetLocalTime(&t);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02u.%02u.%04u %02u:%02u:%02u", t.wDay, t.wMonth, t.wYear, t.wHour, t.wMinute,
                t.wSecond);
  return buf;
}

// Owns an opened registry handle and closes it when it goes out of scope, so every early return
// releases it; out() hands the handle's address to the open and create calls.
class Key {
 public:
  ~Key() {
    if (h_) winreg::RegCloseKey(h_);
  }
  winreg::HKEY* out() { return &h_; }
  winreg::HKEY get() const { return h_; }

 private:
  winreg::HKEY h_ = 0;
};

bool WriteCheckDate(const std::string& stamp) {
  Key key;
  if (winreg::RegCreateKeyEx(winreg::HKEY_LOCAL_MACHINE, kCheckKey, 0, "", winreg::REG_OPTION_NON_VOLATILE,
                             winreg::KEY_ALL_ACCESS, nullptr, key.out(), nullptr) != winreg::ERROR_SUCCESS)
    return false;
  // The terminating NUL is stored as part of the REG_SZ data.
  const std::string data = stamp + '\0';
  return winreg::RegSetValueEx(key.get(), kCheckValue, 0, winreg::REG_SZ,
                               reinterpret_cast<const uint8_t*>(data.data()),
                               static_cast<uint32_t>(data.size())) == winreg::ERROR_SUCCESS;
}

// Reads the value and deletes it; the key stays.
std::string TakeCheckDate() {
  Key key;
  if (winreg::RegOpenKeyEx(winreg::HKEY_LOCAL_MACHINE, kCheckKey, 0, winreg::KEY_ALL_ACCESS, key.out()) !=
      winreg::ERROR_SUCCESS)
    return "";
  // The first query asks only for the type and size; the data is read only when the value is a
  // string.
  uint32_t type = 0, size = 0;
  std::string value;
  if (winreg::RegQueryValueEx(key.get(), kCheckValue, nullptr, &type, nullptr, &size) == winreg::ERROR_SUCCESS &&
      type == winreg::REG_SZ) {
    value.resize(size);
    if (winreg::RegQueryValueEx(key.get(), kCheckValue, nullptr, &type, reinterpret_cast<uint8_t*>(value.data()),
                                &size) != winreg::ERROR_SUCCESS)
      value.clear();
    // substr keeps only the byte count reported by the second query before the text is compared
    // with the written stamp.
    value = TrimAtNull(value.substr(0, size));
  }
  // The value is deleted whether or not it could be read, so the probe leaves no value behind.
  winreg::RegDeleteValue(key.get(), kCheckValue);
  return value;
}

// The check's key and the keys above it, while they hold nothing: a setup
// that goes no further leaves no row.
void RemoveEmptyCheckKeys() {
  std::string key = kCheckKey;
  while (!key.empty()) {
    Key k;
    // Both counts start at 1 so that the key can only be judged empty after a successful query.
    uint32_t subKeys = 1, values = 1;
    if (winreg::RegOpenKeyEx(winreg::HKEY_LOCAL_MACHINE, key, 0, winreg::KEY_READ, k.out()) != winreg::ERROR_SUCCESS ||
        winreg::RegQueryInfoKey(k.get(), &subKeys, nullptr, &values, nullptr, nullptr) != winreg::ERROR_SUCCESS ||
        subKeys != 0 || values != 0)
      return;
    winreg::RegDeleteKey(winreg::HKEY_LOCAL_MACHINE, key);
    // Walks upward by cutting off the last path element, e.g. from ...\Installer to
    // ...\CurrentVersion, and stops at the first key that cannot be opened or still holds subkeys
    // or values.
    const size_t cut = key.rfind('\\');
    key = cut == std::string::npos ? std::string() : key.substr(0, cut);
  }
}

}  // namespace

std::string PlaceCause(const std::filesystem::path& folder) {
  if (folder.empty()) return {};
  struct stat st {};
  // Uses lstat rather than stat, so a link at the folder's own place is reported instead of
  // followed.
  if (::lstat(folder.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode))
      return folder.string() + " ist eine Verkn\xC3\xBCpfung (ein symbolischer Link). Das Setup folgt ihr nicht.";
    if (!S_ISDIR(st.st_mode)) return folder.string() + " ist eine Datei, wo ein Ordner sein sollte.";
  }
  // The folder, or the nearest folder above it that exists.
  std::filesystem::path at = folder;
  while (::stat(at.c_str(), &st) != 0 && at.has_relative_path()) at = at.parent_path();
  // statvfs is taken on the nearest existing ancestor, which is found by climbing parent paths
  // until stat succeeds or no relative part remains.
  struct statvfs vfs {};
  const bool known = ::statvfs(at.c_str(), &vfs) == 0;
  if (known && (vfs.f_flag & ST_RDONLY))
    return at.string() + " liegt auf einem schreibgesch\xC3\xBCtzten Datentr\xC3\xA4ger.";
  const std::string full = at.string() + " liegt auf einem vollen Datentr\xC3\xA4ger. Bitte schaffen Sie dort Platz "
                                         "und starten Sie das Setup erneut.";
  // A disk counts as full when no blocks are free for unprivileged use or, on file systems that
  // count inodes, no inodes are free.
  if (known && (vfs.f_bavail == 0 || (vfs.f_files > 0 && vfs.f_favail == 0))) return full;
  if (::access(at.c_str(), W_OK) != 0)
    return "Der Ordner " + at.string() + " ist schreibgesch\xC3\xBCtzt: Sie d\xC3\xBCrfen dort nichts anlegen.";
  // The private folders need links and access rights, which a file system
  // without links (FAT and its kin, some FUSE ones) does not keep; a probe
  // that finds no room tells of a full disk.
  const std::string probe = ".kv-link-check-" + std::to_string(::getpid());
  const int dir = ::open(at.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The probe link's target need not exist; only whether symlinkat is accepted matters, and errno
  // is captured before unlinkat and close can change it.
  const int error = dir >= 0 && ::symlinkat("x", dir, probe.c_str()) != 0 ? errno : 0;
  if (dir >= 0) {
    ::unlinkat(dir, probe.c_str(), 0);
    ::close(dir);
  }
  if (error == ENOSPC || error == EDQUOT) return full;
  if (error == EPERM || error == ENOSYS || error == EOPNOTSUPP)
    return at.string() + " liegt auf einem Dateisystem ohne Verkn\xC3\xBCpfungen und Zugriffsrechte (etwa FAT); "
                         "die privaten Ordner des Setups brauchen sie.";
  return {};
}

// The first remove clears a leftover probe, and the read-back must equal the written line exactly,
// so a write that reports success but stores other bytes fails the check.
bool CanWriteSystemDir() {
  const winfs::Beneath probe = winfs::ResolveChosen(AddBackslash(QuerySystemDir()) + "$check$.tmp");
  winfs::RemoveBeneath(probe);
  const std::string line = std::string(kCheckLine) + "\r\n";
  const bool written = winfs::WriteBeneath(probe, line);
  const bool same = written && winfs::ReadBeneath(probe, 1024) == line;
  winfs::RemoveBeneath(probe);
  return same;
}

bool CanWriteRegistry() {
  const std::string stamp = NowText();
  if (!WriteCheckDate(stamp)) return false;
  const std::string read = TakeCheckDate();
  RemoveEmptyCheckKeys();
  // An empty read means the value was gone or was not a string; the keys are pruned before
  // returning in every case.
  return !read.empty() && read == stamp;
}

}  // namespace pkstub
