// Where the program's Windows-style folders live on this machine: the
// per-user base under which drive letters map, the system and Windows
// folders, the folder the deliverables count as their own, and the config
// folder of the registry store. All of them are private to the user (0700).
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace winfs {

// The per-user base folder (a private folder, see CreatePrivateFolder):
// KV_USER_BASE when set; a fresh temporary folder per process when KV_TEST=1
// (removed at exit); else $XDG_DATA_HOME/kevor3d or ~/.local/share/kevor3d.
// Empty when none can be had (no absolute setting, HOME empty, a folder that
// is not ours): callers then fail instead of using a relative name.
std::filesystem::path UserBase();

// Folder of the user's settings files (the registry store), private:
// KV_USER_BASE or a test run keep it inside the user base; else
// $XDG_CONFIG_HOME/kevor3d or ~/.config/kevor3d. Empty when none can be had.
std::filesystem::path ConfigFolder();
// Folder of caches the program can make again, private: "cache" in a
// self-contained user base; else $XDG_CACHE_HOME/kevor3d or ~/.cache/kevor3d.
std::filesystem::path CacheFolder();
// A base folder of the desktop's rules: $variable when it is absolute (a
// relative value is ignored, as those rules say), else `fallback` below an
// absolute HOME; empty when HOME is not absolute either.
std::filesystem::path XdgFolder(const char* variable, const char* fallback);

// Where UserBase and ConfigFolder would be, checked or not: for a message
// that names the folder that cannot be had.
std::filesystem::path WantedUserBase();
std::filesystem::path WantedConfigFolder();

// Linux folder behind a drive letter: "Z" is the Linux root, every other
// letter a folder of that name (lower case) in the user base, unless set.
// Empty when the user base cannot be had.
std::filesystem::path DriveRoot(char letter);
void SetDriveRoot(char letter, std::filesystem::path root);
// DriveRoot of a letter that a path uses: created when missing; the drive
// folders in the user base are private folders (empty when that fails).
std::filesystem::path UsedDriveRoot(char letter);

// Windows-style folders, without a trailing backslash. Each is created as a
// private folder when asked for.
std::string GetSystemDirectory();   // default "C:\WINDOWS\SYSTEM32"
std::string GetWindowsDirectory();  // default "C:\WINDOWS"
std::string ModuleFolder();         // folder of the installed deliverables, default "C:\KEVOR"
void SetSystemDirectory(std::string winPath);
void SetWindowsDirectory(std::string winPath);
void SetModuleFolder(std::string winPath);

// Makes a folder and its missing parents with mode 0700, then checks the
// folder, made now or found: a real folder (no link) owned by the user, mode
// 0700 (a wider mode is tightened). False when it is not, or cannot be made.
bool CreatePrivateFolder(const std::filesystem::path& dir);

// Tests: a fresh temporary user base with default settings for the life of
// the object; the previous settings come back and the folder is removed.
class ScopedUserBase {
 public:
  ScopedUserBase();
  // Default settings with the base chosen from the environment again, as a
  // fresh process would (no temporary folder is made).
  struct FromEnvironment {};
  explicit ScopedUserBase(FromEnvironment);
  ~ScopedUserBase();
  ScopedUserBase(const ScopedUserBase&) = delete;
  ScopedUserBase& operator=(const ScopedUserBase&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  struct Saved;
  std::unique_ptr<Saved> saved_;
};

}  // namespace winfs
