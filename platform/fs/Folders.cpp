#include "platform/fs/Folders.h"

#include <sys/stat.h>

#include <cstdlib>
#include <map>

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

// The per-process base of a test run that named none; removed at exit.
class TestBase {
 public:
  TestBase() {
    std::string tmpl = (stdfs::temp_directory_path() / "kvtest-XXXXXX").string();
    if (char* made = mkdtemp(tmpl.data())) path_ = made;
  }
  ~TestBase() {
    std::error_code ec;
    if (!path_.empty()) stdfs::remove_all(path_, ec);
  }
  const stdfs::path& path() const { return path_; }

 private:
  stdfs::path path_;
};

void ChooseBase(Settings& s) {
  s.selfContained = true;
  if (std::string b = Env("KV_USER_BASE"); !b.empty()) {
    s.base = b;
  } else if (TestRun()) {
    static TestBase testBase;
    s.base = testBase.path();
  } else {
    s.selfContained = false;
    std::string data = Env("XDG_DATA_HOME");
    if (data.empty()) data = Env("HOME") + "/.local/share";
    s.base = stdfs::path(data) / "kevor3d";
  }
}

std::string EnsureWindowsFolder(const std::string& winPath) {
  CreatePrivateFolder(ToLinux(winPath));
  return winPath;
}

}  // namespace

bool CreatePrivateFolder(const stdfs::path& dir) {
  std::error_code ec;
  if (stdfs::is_directory(dir, ec)) return true;
  if (dir.has_parent_path() && dir.parent_path() != dir) CreatePrivateFolder(dir.parent_path());
  if (::mkdir(dir.c_str(), 0700) == 0) return true;
  return stdfs::is_directory(dir, ec);
}

stdfs::path UserBase() {
  Settings& s = Current();
  if (s.base.empty()) ChooseBase(s);
  CreatePrivateFolder(s.base);
  return s.base;
}

stdfs::path ConfigFolder() {
  stdfs::path dir;
  stdfs::path base = UserBase();
  if (Current().selfContained) {
    dir = base / "config";
  } else {
    std::string cfg = Env("XDG_CONFIG_HOME");
    if (cfg.empty()) cfg = Env("HOME") + "/.config";
    dir = stdfs::path(cfg) / "kevor3d";
  }
  CreatePrivateFolder(dir);
  return dir;
}

stdfs::path DriveRoot(char letter) {
  char up = static_cast<char>(text::UCaseChar(static_cast<unsigned char>(letter)));
  auto& drives = Current().drives;
  if (auto it = drives.find(up); it != drives.end()) return it->second;
  if (up == 'Z') return "/";
  return UserBase() / std::string(1, static_cast<char>(up + 32));
}

stdfs::path UsedDriveRoot(char letter) {
  stdfs::path root = DriveRoot(letter);
  CreatePrivateFolder(root);  // a drive's root always exists
  return root;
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

ScopedUserBase::ScopedUserBase() : saved_(std::make_unique<Saved>(Saved{Current()})) {
  std::string tmpl = (stdfs::temp_directory_path() / "kvfs-XXXXXX").string();
  if (char* made = mkdtemp(tmpl.data())) path_ = made;
  Current() = Settings{};
  Current().base = path_;
  Current().selfContained = true;
}

ScopedUserBase::~ScopedUserBase() {
  Current() = saved_->settings;
  std::error_code ec;
  if (!path_.empty()) stdfs::remove_all(path_, ec);
}

}  // namespace winfs
