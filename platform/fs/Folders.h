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

// The per-user base folder (created 0700 when first needed): KV_USER_BASE
// when set; a fresh temporary folder per process when KV_TEST=1 (removed at
// exit); else $XDG_DATA_HOME/kevor3d or ~/.local/share/kevor3d.
std::filesystem::path UserBase();

// Folder of the user's settings files (the registry store): KV_USER_BASE or
// a test run keep it inside the user base; else $XDG_CONFIG_HOME/kevor3d.
std::filesystem::path ConfigFolder();

// Linux folder behind a drive letter: "Z" is the Linux root, every other
// letter a folder of that name (lower case) in the user base, unless set.
std::filesystem::path DriveRoot(char letter);
void SetDriveRoot(char letter, std::filesystem::path root);
// DriveRoot of a letter that a path uses: the folder is created when missing.
std::filesystem::path UsedDriveRoot(char letter);

// Windows-style folders, without a trailing backslash. Each is created as a
// private folder when asked for.
std::string GetSystemDirectory();   // default "C:\WINDOWS\SYSTEM32"
std::string GetWindowsDirectory();  // default "C:\WINDOWS"
std::string ModuleFolder();         // folder of the installed deliverables, default "C:\KEVOR"
void SetSystemDirectory(std::string winPath);
void SetWindowsDirectory(std::string winPath);
void SetModuleFolder(std::string winPath);

// Creates a folder and its missing parents with mode 0700.
bool CreatePrivateFolder(const std::filesystem::path& dir);

// Tests: a fresh temporary user base with default settings for the life of
// the object; the previous settings come back and the folder is removed.
class ScopedUserBase {
 public:
  ScopedUserBase();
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
