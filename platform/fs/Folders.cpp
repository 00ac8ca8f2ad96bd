#include "platform/fs/Folders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>

#include "platform/fs/Beneath.h"
#include "platform/fs/Internal.h"
#include "platform/fs/Paths.h"
#include "platform/text/Strings.h"

namespace winfs {
namespace stdfs = std::filesystem;
namespace {

struct Settings {
  stdfs::path base;  // empty until first asked for
  bool selfContained = false;  // settings live inside the base too
  std::map<char, stdfs::path> drives;
  std::string systemDir = "C:\\WINDOWS\\SYSTEM32";
  std::string windowsDir = "C:\\WINDOWS";
  std::string moduleFolder = "C:\\KEVOR";
  // Private folders checked in full, with the identity they had then.
  std::map<stdfs::path, std::pair<dev_t, ino_t>> checked;
};

Settings& Current() {
  static Settings s;
  return s;
}

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

bool TestRun() { return Env("KV_TEST") == "1"; }

// A fresh private folder in the temporary folder; empty when none can be made.
stdfs::path MakeTempFolder(const char* prefix) {
  std::error_code ec;
  stdfs::path tmp = stdfs::temp_directory_path(ec);
  if (ec || tmp.empty()) return {};
  std::string tmpl = (tmp / (std::string(prefix) + "-XXXXXX")).string();
  if (char* made = ::mkdtemp(tmpl.data())) return made;
  return {};
}

// An absolute folder from the environment; relative values count as unset.
stdfs::path EnvFolder(const char* name) {
  stdfs::path p = Env(name);
  return p.is_absolute() ? p : stdfs::path();
}

// The per-process base of a test run that named none; removed at exit.
class TestBase {
 public:
  TestBase() : path_(MakeTempFolder("kvtest")) {}
  ~TestBase() {
    std::error_code ec;
    if (!path_.empty()) stdfs::remove_all(path_, ec);
  }
  const stdfs::path& path() const { return path_; }

 private:
  stdfs::path path_;
};

// With no usable base the base stays empty: every caller then fails rather
// than falling back to a name relative to the current folder.
void ChooseBase(Settings& s) {
  s.selfContained = true;
  if (!Env("KV_USER_BASE").empty()) {
    s.base = EnvFolder("KV_USER_BASE");
  } else if (TestRun()) {
    static TestBase testBase;
    s.base = testBase.path();
  } else {
    s.selfContained = false;
    stdfs::path data = EnvFolder("XDG_DATA_HOME");
    if (data.empty() && !EnvFolder("HOME").empty()) data = EnvFolder("HOME") / ".local" / "share";
    if (!data.empty()) s.base = data / "kevor3d";
  }
}

// Missing folders made with mode 0700; existing ones are left as they are.
bool MakeMissingFolders(const stdfs::path& dir) {
  if (dir.empty()) return false;
  struct stat st {};
  if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  if (dir.has_parent_path() && dir.parent_path() != dir) MakeMissingFolders(dir.parent_path());
  if (::mkdir(dir.c_str(), 0700) == 0) return true;
  return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// On the program's own drives each part is made and opened beneath its
// parent without following a link: a link planted at "C:\WINDOWS" leads
// nowhere.
std::string EnsureWindowsFolder(const std::string& winPath) {
  if (OnPrivateDrive(winPath)) {
    if (const Beneath place = ResolvePrivate(winPath); place.ok()) MakeFoldersBeneath(place, 0700);
  } else {
    MakeMissingFolders(ToLinux(winPath));
  }
  return winPath;
}

bool PrivateFolder(const stdfs::path& dir, struct stat* seen);

// A private folder of the settings, checked in full the first time; later
// only a look that it is still that folder, a real one, ours and 0700.
// Anything else (gone, replaced, opened up) gets the full check again, which
// makes a missing folder.
bool KeepPrivateFolder(const stdfs::path& dir) {
  static const uid_t me = ::geteuid();
  auto& checked = Current().checked;
  struct stat st {};
  if (auto it = checked.find(dir); it != checked.end()) {
    if (::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == me &&
        (st.st_mode & 07777) == 0700 && std::pair(st.st_dev, st.st_ino) == it->second)
      return true;
    checked.erase(it);
  }
  if (!PrivateFolder(dir, &st)) return false;
  checked[dir] = {st.st_dev, st.st_ino};
  return true;
}

char UpperLetter(char letter) { return static_cast<char>(text::UCaseChar(static_cast<unsigned char>(letter))); }

}  // namespace

namespace {

bool PrivateFolder(const stdfs::path& dir, struct stat* seen) {
  if (dir.empty()) return false;
  if (dir.has_parent_path() && dir.parent_path() != dir) MakeMissingFolders(dir.parent_path());
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
  // Made now or found: it must be a real folder of ours that nobody else can
  // enter. One that is too open is tightened; anything else is refused.
  detail::Fd fd{::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
  struct stat st {};
  if (!fd.ok() || ::fstat(fd.get(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  if (st.st_uid != ::geteuid()) {
    errno = EPERM;
    return false;
  }
  *seen = st;
  return (st.st_mode & 07777) == 0700 || ::fchmod(fd.get(), 0700) == 0;
}

}  // namespace

bool CreatePrivateFolder(const stdfs::path& dir) {
  struct stat st {};
  return PrivateFolder(dir, &st);
}

stdfs::path UserBase() {
  Settings& s = Current();
  if (s.base.empty()) ChooseBase(s);
  if (s.base.empty() || !KeepPrivateFolder(s.base)) return {};
  return s.base;
}

namespace {

// A private folder of the user base (self-contained bases), else the
// program's folder in an XDG base folder ($variable, or ~/homeFallback);
// unchecked, beside a given base.
stdfs::path PerUserFolderIn(const stdfs::path& base, const char* inBase, const char* variable,
                            const char* homeFallback) {
  if (Current().selfContained) return base / inBase;
  const stdfs::path xdg = XdgFolder(variable, homeFallback);
  return xdg.empty() ? stdfs::path() : xdg / "kevor3d";
}

stdfs::path PerUserFolder(const char* inBase, const char* variable, const char* homeFallback) {
  stdfs::path base = UserBase();
  if (base.empty()) return {};
  const stdfs::path dir = PerUserFolderIn(base, inBase, variable, homeFallback);
  return !dir.empty() && KeepPrivateFolder(dir) ? dir : stdfs::path();
}

}  // namespace

stdfs::path XdgFolder(const char* variable, const char* fallback) {
  if (stdfs::path xdg = EnvFolder(variable); !xdg.empty()) return xdg;
  const stdfs::path home = EnvFolder("HOME");
  return home.empty() ? stdfs::path() : home / fallback;
}

stdfs::path WantedUserBase() {
  Settings& s = Current();
  if (s.base.empty()) ChooseBase(s);
  return s.base;
}

stdfs::path WantedConfigFolder() {
  const stdfs::path base = WantedUserBase();
  return base.empty() ? stdfs::path() : PerUserFolderIn(base, "config", "XDG_CONFIG_HOME", ".config");
}

stdfs::path ConfigFolder() { return PerUserFolder("config", "XDG_CONFIG_HOME", ".config"); }

stdfs::path CacheFolder() { return PerUserFolder("cache", "XDG_CACHE_HOME", ".cache"); }

stdfs::path DriveRoot(char letter) {
  char up = UpperLetter(letter);
  auto& drives = Current().drives;
  if (auto it = drives.find(up); it != drives.end()) return it->second;
  if (up == 'Z') return "/";
  stdfs::path base = UserBase();
  if (base.empty()) return {};
  return base / std::string(1, text::AsciiLower(up));
}

// A drive's root always exists. The folders of the base's own drives are
// private; a root that was set, or the Linux root, is only made when missing.
stdfs::path UsedDriveRoot(char letter) {
  stdfs::path root = DriveRoot(letter);
  if (root.empty()) return {};
  char up = UpperLetter(letter);
  const bool own = up != 'Z' && !Current().drives.count(up);
  if (!own) {
    MakeMissingFolders(root);
    return root;
  }
  return KeepPrivateFolder(root) ? root : stdfs::path();
}

void SetDriveRoot(char letter, stdfs::path root) {
  char up = static_cast<char>(text::UCaseChar(static_cast<unsigned char>(letter)));
  Current().drives[up] = std::move(root);
}

std::string GetSystemDirectory() { return EnsureWindowsFolder(Current().systemDir); }
std::string GetWindowsDirectory() { return EnsureWindowsFolder(Current().windowsDir); }
std::string ModuleFolder() { return EnsureWindowsFolder(Current().moduleFolder); }
void SetSystemDirectory(std::string winPath) { Current().systemDir = std::move(winPath); }
void SetWindowsDirectory(std::string winPath) { Current().windowsDir = std::move(winPath); }
void SetModuleFolder(std::string winPath) { Current().moduleFolder = std::move(winPath); }

struct ScopedUserBase::Saved {
  Settings settings;
};

ScopedUserBase::ScopedUserBase()
    : path_(MakeTempFolder("kvfs")), saved_(std::make_unique<Saved>(Saved{Current()})) {
  Current() = Settings{};
  Current().base = path_;
  Current().selfContained = true;
}

ScopedUserBase::ScopedUserBase(FromEnvironment) : saved_(std::make_unique<Saved>(Saved{Current()})) {
  Current() = Settings{};
}

ScopedUserBase::~ScopedUserBase() {
  Current() = saved_->settings;
  std::error_code ec;
  if (!path_.empty()) stdfs::remove_all(path_, ec);
}

}  // namespace winfs
