#include "installer/uninstall/Uninstaller.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>

#include "common/desktop/ProjectAssociation.h"
#include "installer/setup/Components.h"
#include "installer/setup/FileTimes.h"
#include "installer/setup/InstalledFiles.h"
#include "installer/setup/RuntimeLibrary.h"
#include "common/setup_archive/SafeNames.h"
#include "installer/setup/SetupArchive.h"
#include "common/setup_archive/SetupDirectory.h"
#include "installer/setup/SetupState.h"
#include "common/setup_archive/SortEntries.h"
#include "installer/setup/Startup.h"
#include "installer/setup/SystemFolders.h"
#include "common/setup_archive/TextUtilities.h"
#include "installer/setup/UninstallManifest.h"
#include "platform/fs/Beneath.h"
#include "platform/fs/Files.h"
#include "platform/fs/Folders.h"
#include "platform/fs/Paths.h"
#include "platform/registry/Registry.h"
#include "installer/setup/UnfinishedInstall.h"
#include "platform/shell/DesktopAssociation.h"
#include "platform/shell/Shortcuts.h"
#include "platform/text/Ansi.h"
#include "platform/text/Strings.h"

namespace kvuninst {

namespace {

using namespace winreg;
using pkstub::AddBackslash;
using pkstub::SetupFileEntry;

constexpr const char* kCrLf = "\r\n";

struct Manifest {
  std::vector<uint8_t> directory;
  pkstub::InstalledFiles records;
};

// The manifest is opened without following a link from the user base down.
std::optional<Manifest> ReadManifest(const std::string& path) {
  auto m = pkstub::ReadUninstallManifest(path);
  if (!m) return std::nullopt;
  if (auto directory = pkstub::InflateManifestDirectory(std::move(m->packedDirectory)))
    return Manifest{std::move(*directory), std::move(m->records)};
  return std::nullopt;
}

std::optional<std::string> ReadText(HKEY root, const std::string& key, std::string_view name) {
  HKEY k = 0;
  if (RegOpenKeyEx(root, key, 0, KEY_READ, &k) != ERROR_SUCCESS) return std::nullopt;
  uint32_t type = 0, size = 0;
  std::optional<std::string> out;
  if (RegQueryValueEx(k, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ) {
    std::string data(size, '\0');
    if (RegQueryValueEx(k, name, nullptr, &type, reinterpret_cast<uint8_t*>(data.data()), &size) == ERROR_SUCCESS) {
      data.resize(std::min<size_t>(size, data.size()));
      while (!data.empty() && data.back() == '\0') data.pop_back();
      out = text::FromAnsi(data);
    }
  }
  RegCloseKey(k);
  return out;
}

std::vector<std::string> SubKeys(HKEY root, const std::string& key) {
  std::vector<std::string> names;
  HKEY k = 0;
  if (RegOpenKeyEx(root, key, 0, KEY_READ, &k) != ERROR_SUCCESS) return names;
  for (uint32_t i = 0;; ++i) {
    std::string name;
    uint32_t cch = 1024;
    if (RegEnumKeyEx(k, i, &name, &cch) != ERROR_SUCCESS) break;
    names.push_back(name);
  }
  RegCloseKey(k);
  return names;
}

struct Value {
  std::string name;
  uint32_t type = 0;
  std::vector<uint8_t> data;
};

// Every value of a key, with its type and bytes.
std::vector<Value> Values(HKEY root, const std::string& key) {
  std::vector<Value> values;
  HKEY k = 0;
  if (RegOpenKeyEx(root, key, 0, KEY_READ, &k) != ERROR_SUCCESS) return values;
  for (uint32_t i = 0;; ++i) {
    Value v;
    uint32_t cch = 1024, size = 0;
    if (RegEnumValue(k, i, &v.name, &cch, nullptr, &v.type, nullptr, &size) != ERROR_SUCCESS) break;
    v.data.resize(size);
    if (RegQueryValueEx(k, v.name, nullptr, &v.type, v.data.data(), &size) != ERROR_SUCCESS) continue;
    v.data.resize(std::min<size_t>(size, v.data.size()));
    values.push_back(std::move(v));
  }
  RegCloseKey(k);
  return values;
}

bool SameText(std::string_view a, std::string_view b) { return text::UCase(a) == text::UCase(b); }

// The folder above, spelled as given.
std::string Parent(const std::string& path) {
  const size_t cut = path.find_last_of('\\');
  return cut == std::string::npos || cut < 3 ? path : path.substr(0, cut);
}

// The folder that holds `path` ("C:\" for "C:\KEVOR"); empty for a drive.
std::string Above(const std::string& path) {
  const size_t cut = path.find_last_of('\\');
  if (cut == std::string::npos || path.size() <= 3) return {};
  return cut == 2 ? path.substr(0, 3) : path.substr(0, cut);
}

bool Contains(const std::optional<std::string>& haystack, const std::string& needle) {
  return haystack && text::UCase(*haystack).find(text::UCase(needle)) != std::string::npos;
}

// `path`, which lies in `base` (a folder the install chose: the install
// folder, the system folder, ...), checked so that it is opened part by part
// without following a link: on the program's own drives from the drive's
// folder down, for a Linux folder from the folder above `base`.
winfs::Beneath Confined(const std::string& base, const std::string& path) {
  if (winfs::OnPrivateDrive(base)) {
    const std::string inside = AddBackslash(base);
    if (!SameText(path, base) && (path.size() <= inside.size() || !SameText(path.substr(0, inside.size()), inside)))
      return winfs::ResolveBeneath(base, "\\");  // refused
    return winfs::ResolvePrivate(path);
  }
  const std::string top = Above(base);
  if (top.empty() || path.size() <= top.size() || !SameText(path.substr(0, top.size()), top))
    return winfs::ResolveBeneath(base, "\\");  // refused
  std::string_view below = std::string_view(path).substr(top.size());
  while (!below.empty() && below.front() == '\\') below.remove_prefix(1);
  return winfs::ResolveBeneath(top, below);
}

// The programs' caches (they make them again when needed), with the last setup.
void RemoveCaches() {
  const std::filesystem::path cache = winfs::CacheFolder();
  std::error_code ignored;
  if (!cache.empty()) std::filesystem::remove_all(cache, ignored);
}

// Empty folders below `folder` (the deepest first), then `folder` itself
// while empty: what a program leaves of its working folders.
void RemoveEmptyFoldersIn(const std::filesystem::path& folder) {
  std::error_code ec;
  std::vector<std::filesystem::path> folders;
  for (std::filesystem::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_directory(ec) && !it->is_symlink(ec)) folders.push_back(it->path());
  for (auto f = folders.rbegin(); f != folders.rend(); ++f) ::rmdir(f->c_str());  // only while empty
}

// The folders in the home folder that hold the user base (its drive C:,
// the base, the desktop standard's data and config folders), while empty;
// not for a base of the caller's choice or a test run.
void RemoveEmptyHomeFolders() {
  const char* home = std::getenv("HOME");
  const char* test = std::getenv("KV_TEST");
  if (!home || *home != '/' || std::getenv("KV_USER_BASE") || (test && std::string_view(test) == "1")) return;
  const std::string inside = std::string(home) + "/";
  // Taken before the removal: asking for them again would make the base anew.
  const std::filesystem::path base = winfs::UserBase(), drive = winfs::DriveRoot('C');
  for (const std::filesystem::path& folder :
       {drive, base, base.parent_path(), base.parent_path().parent_path(),
        std::filesystem::path(inside + ".config"), std::filesystem::path(inside + ".cache")})
    if (folder.string().rfind(inside, 0) == 0) {
      // The programs' empty working folders on drive C: go with it.
      if (folder == drive) RemoveEmptyFoldersIn(folder);
      ::rmdir(folder.c_str());  // only while empty
    }
}

}  // namespace

std::vector<int> RunningInstalledPrograms(const pkstub::InstalledFiles& records) {
  std::vector<std::pair<dev_t, ino_t>> files;
  for (size_t i = 0; i < records.size(); ++i) {
    struct stat st {};
    if (::stat(winfs::Resolve(records[i].target).c_str(), &st) == 0 && S_ISREG(st.st_mode))
      files.emplace_back(st.st_dev, st.st_ino);
  }
  std::sort(files.begin(), files.end());
  std::vector<int> running;
  DIR* proc = files.empty() ? nullptr : ::opendir("/proc");
  if (!proc) return running;
  while (const dirent* e = ::readdir(proc)) {
    const int pid = std::atoi(e->d_name);
    struct stat st {};
    if (pid <= 0 || pid == ::getpid()) continue;
    if (::stat(("/proc/" + std::string(e->d_name) + "/exe").c_str(), &st) == 0 &&
        std::binary_search(files.begin(), files.end(), std::pair{st.st_dev, st.st_ino}))
      running.push_back(pid);
  }
  ::closedir(proc);
  return running;
}

namespace {

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// A place reached only through a link (or a link itself) stays.
bool ThroughLink(int error) { return error == ELOOP || error == ENOTDIR || error == EXDEV; }

const char* const kChanged = " (seit der Installation ge\xC3\xA4ndert)";
const char* const kCannotDelete = " (kann nicht gel\xC3\xB6scht werden)";
const char* const kBehindLink = " (liegt hinter einer Verkn\xC3\xBCpfung und bleibt unber\xC3\xBChrt)";

// A step of the desktop's databases that failed, named by what is in its way.
std::string DesktopFailureText(const shellapi::DesktopFailure& f) {
  std::string why = kCannotDelete;
  if (f.error == ELOOP)
    why = " (eine Verkn\xC3\xBCpfung: die Datenbank des Desktops darin wurde nicht erneuert)";
  else if (f.error == ENXIO)
    why = " (keine gew\xC3\xB6hnliche Datei: die Datenbank des Desktops wurde nicht erneuert)";
  else if (f.error == ETIMEDOUT || f.error == ECANCELED || f.exitCode != 0)
    why = " (das Werkzeug des Desktops endete nicht oder mit einem Fehler: seine Datenbank wurde nicht erneuert)";
  return f.path.string() + why;
}
const char* const kNotEmpty = " (der Ordner ist nicht leer)";

class Uninstall {
 public:
  Uninstall(const pkstub::SetupProfile& p, UninstallResult& r, std::string manifest, pkstub::InstalledFiles records)
      : p_(p), r_(r), manifest_(std::move(manifest)), records_(std::move(records)) {}

  // What the install made, read from the manifest and the setup's key.
  void prepare() {
    // As the installer saw it; its own default folder goes when empty.
    appData_ = pkstub::EnsureAppData();
    setupKey_ = "Software\\KEVOR\\Installer\\" + p_.setupID;
    installDir_ = ReadText(HKEY_LOCAL_MACHINE, setupKey_, "InstallDir").value_or("");
    if (installDir_.empty()) installDir_ = InstallDirOfRecords();
    pkstub::State().ProgmanGroup = ReadText(HKEY_LOCAL_MACHINE, setupKey_, "ProgmanGroup").value_or("");
    zoneBefore_ = Values(HKEY_LOCAL_MACHINE, setupKey_ + "\\" + pkstub::kZoneOfferRecord);
    collect();
    // The installer's helper files serve every setup: they go with the last one.
    lastSetup_ = true;
    std::string leaf;
    const Descriptor folder(winfs::OpenParentBeneath(winfs::ResolveChosen(manifest_), &leaf));
    const Descriptor list(folder.get() < 0 ? -1 : ::openat(folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (DIR* dir = list.get() < 0 ? nullptr : ::fdopendir(::dup(list.get()))) {
      while (const dirent* e = ::readdir(dir)) {
        struct stat st {};
        // Another manifest (an install's marker beside its manifest aside).
        if (::fstatat(list.get(), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            !SameText(e->d_name, leaf) && !text::UCase(e->d_name).ends_with(pkstub::kUnfinishedSuffix))
          lastSetup_ = false;
      }
      ::closedir(dir);
    }
  }

  // The registry rows of the files, in the reverse order of the install.
  // False when a row could not be removed (the caller's group then writes
  // nothing). The rows that lead to the uninstall go with removeEntry.
  bool removeRows() {
    for (auto it = files_.rbegin(); it != files_.rend(); ++it)
      if (it->any([](const SetupFileEntry& e) { return e.register_ == 1; })) unregister(it->target);
    for (auto it = files_.rbegin(); it != files_.rend(); ++it) removeFileRows(*it);
    restoreZone();
    if (ownProgram_) DeleteTree(HKEY_CURRENT_USER, pkstub::kProgramSettingsKey);
    if (lastSetup_) unregister(pkstub::SystemHelperFile(pkstub::kZlibControlFile));
    return !rowFailed_;
  }

  // What leads to the uninstall, after everything else: the group's
  // "Deinstalliere" entry (its group is named by the setup's key), the
  // uninstall entry and the setup's key, then the manifest. A run that ends
  // before the manifest goes leaves what a second one needs to finish (the
  // install folder, when the key is gone, is told by the manifest's
  // records). False when the rows could not be removed (they and the
  // manifest then stay).
  bool removeEntry() {
    removeLink(uninstallLink(), "KVUNINST.EXE", true);
    {
      winreg::ChangeBatch rows;
      rowFailed_ = false;
      DeleteTree(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KV-" + p_.setupID);
      DeleteTree(HKEY_LOCAL_MACHINE, setupKey_);
      if (rows.commit() != winreg::ERROR_SUCCESS || rowFailed_) {
        removeFolders();
        return false;
      }
    }
    if (winfs::RemoveBeneath(winfs::ResolveChosen(manifest_))) r_.removed.push_back(manifest_);
    else if (errno != ENOENT) tell(ThroughLink(errno) ? Outcome::BehindLink : Outcome::Failed, manifest_);
    pkstub::MarkFinished(manifest_);  // nothing left to offer for removal
    addFolder(Parent(manifest_), Parent(manifest_));
    addFolder(Parent(Parent(manifest_)), Parent(Parent(manifest_)));
    if (SameText(appData_, pkstub::kDefaultAppData)) addFolder(appData_, appData_);
    removeFolders();
    return true;
  }

  // The files and shortcuts, each file only when it is as installed, then
  // their folders while empty.
  void removeFiles() {
    for (auto it = files_.rbegin(); it != files_.rend(); ++it) removeFile(*it);
    if (lastSetup_) {
      const std::string system = pkstub::QuerySystemDir();
      for (const char* helper : {pkstub::kZlibControlFile, pkstub::kSetupKitFile, pkstub::RuntimeLibraryName})
        removeHelper(system, pkstub::SystemHelperFile(helper));
      addFolder(system, system);
      addFolder(Parent(system), Parent(system));
      // The catalogue's data root names the install folder.
      const std::string ini = pkstub::SystemHelperFile(pkstub::kDataRootFile);
      if (!installDir_.empty() && Contains(winfs::ReadBeneath(winfs::ResolveChosen(ini), 1u << 16), installDir_))
        removeProgramFile(system, ini);
    }
    if (ownProgram_ && !installDir_.empty()) {
      // What the programs wrote beside themselves, in their data folder and
      // on their drive.
      removeProgramFile(installDir_, AddBackslash(installDir_) + pkstub::kLanguageFile);
      const std::string data = winfs::ModuleFolder();
      if (!SameText(data, installDir_)) {
        removeProgramFile(data, AddBackslash(data) + pkstub::kLanguageFile);
        addFolder(data, data);
      }
      addFolder(AddBackslash(data) + "KV3DTMP", data);
      for (const char* folder : pkstub::kProgramFolders) addFolder(folder, folder);
    }
    // The install folder's parents that the install made (up to the drive's
    // folder), while empty.
    if (winfs::OnPrivateDrive(installDir_))
      for (std::string f = Parent(installDir_); f.size() > 3 && f != installDir_; f = Parent(f)) {
        addFolder(f, f);
        if (Parent(f) == f) break;
      }
    // Before the rows that name the install folder go: a run killed after
    // them leaves no folder that a second run could not find.
    removeFolders(false);
  }

  // Folders, the deepest first, while they are empty; each once. Those that
  // hold the manifest or the uninstall's shortcut wait for them (`entryGone`).
  void removeFolders(bool entryGone = true) {
    std::vector<std::pair<std::string, std::string>> folders;
    const std::string manifest = text::UCase(manifest_), link = text::UCase(uninstallLink());
    for (auto it = folders_.begin(); it != folders_.end();) {
      const std::string inside = AddBackslash(it->first);
      if (!entryGone && (manifest.rfind(inside, 0) == 0 || (!link.empty() && link.rfind(inside, 0) == 0))) {
        ++it;
        continue;
      }
      folders.push_back(it->second);
      it = folders_.erase(it);
    }
    std::sort(folders.begin(), folders.end(), [](const auto& a, const auto& b) {
      return std::count(a.first.begin(), a.first.end(), '\\') > std::count(b.first.begin(), b.first.end(), '\\');
    });
    for (const auto& [folder, base] : folders) removeFolder(folder, base);
  }

  bool lastSetup() const { return lastSetup_; }

  std::string uninstallLink() const { return pkstub::LinkFilePath("Deinstalliere " + p_.title, pkstub::kLinkGroup); }

 private:
  // One target with every entry that names it (the components may carry
  // it with different dates; which one the install took depends on the
  // components chosen).
  struct Installed {
    std::vector<const SetupFileEntry*> entries;
    std::string target;
    std::string base;  // the folder of its macro
    bool desktopAssociation = false;
    template <class F>
    bool any(F f) const {
      return std::any_of(entries.begin(), entries.end(), [&](const SetupFileEntry* e) { return f(*e); });
    }
  };

  // The install folder as the records of the program folder's files name it
  // (for a run that finishes one cut short after the setup's key went).
  std::string InstallDirOfRecords() const {
    for (const auto& c : p_.components)
      for (const SetupFileEntry& e : c.files) {
        if (!SameText(e.dirMacro, "$AppPath") || e.name.empty()) continue;
        std::string sub = e.subFolder;
        while (!sub.empty() && sub.front() == '\\') sub.erase(0, 1);
        while (!sub.empty() && sub.back() == '\\') sub.pop_back();
        const std::string tail = "\\" + (sub.empty() ? "" : sub + "\\") + e.name;
        for (const pkstub::InstalledFile& r : records_) {
          if (r.target.size() <= tail.size() + 2 || !SameText(r.target.substr(r.target.size() - tail.size()), tail))
            continue;
          const std::string root = r.target.substr(0, r.target.size() - tail.size());
          const auto folder = pkstub::FolderBelow(root, e.subFolder);
          if (folder && SameText(AddBackslash(*folder) + e.name, r.target)) return root;
        }
      }
    return {};
  }

  // The files in the order the install extracted them, each target once.
  void collect() {
    std::vector<pkstub::SortEntry> sorted;
    std::vector<const SetupFileEntry*> entries;
    for (const auto& c : p_.components)
      for (const auto& e : c.files) {
        sorted.push_back({text::UCase(AddBackslash(e.dirMacro) + AddBackslash(e.subFolder) + e.name),
                          static_cast<int32_t>(entries.size())});
        entries.push_back(&e);
      }
    pkstub::SortEntries(sorted, 0, static_cast<int64_t>(sorted.size()) - 1);
    std::map<std::string, size_t> seen;
    for (const auto& s : sorted) {
      const SetupFileEntry& e = *entries[static_cast<size_t>(s.index)];
      if (e.unsafeTarget || e.name.empty() || e.delete_ == 1) continue;
      if (const auto at = seen.find(s.key); at != seen.end()) {
        files_[at->second].entries.push_back(&e);
        continue;
      }
      const std::string root = pkstub::MacroFolderPath(e.dirMacro, installDir_);
      if (root.empty()) continue;
      const auto folder = pkstub::FolderBelow(root, e.subFolder);
      if (!folder) continue;
      seen.emplace(s.key, files_.size());
      files_.push_back({{&e}, AddBackslash(*folder) + e.name, root});
      if (pkstub::IsOwnProgram(e.name)) ownProgram_ = true;
      // Every folder from the file's up to the install folder (which the
      // install made) or below the platform's folder.
      const bool ownRoot = SameText(root, installDir_);
      for (std::string f = *folder; f.size() > root.size() && Parent(f) != f; f = Parent(f)) addFolder(f, root);
      if (ownRoot) addFolder(root, root);
    }
  }

  // A key with everything below it, then the keys above it that hold nothing else.
  void DeleteTree(HKEY root, const std::string& key) {
    DeleteBelow(root, key);
    for (size_t cut = key.rfind('\\'); cut != std::string::npos; cut = key.rfind('\\', cut - 1)) {
      if (!DeleteIfEmpty(root, key.substr(0, cut)) || cut == 0) break;
    }
  }
  void DeleteBelow(HKEY root, const std::string& key) {
    for (const std::string& sub : SubKeys(root, key)) DeleteBelow(root, key + "\\" + sub);
    const LONG rc = RegDeleteKey(root, key);
    if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND) rowFailed_ = true;
  }
  bool DeleteIfEmpty(HKEY root, const std::string& key) {
    HKEY k = 0;
    if (RegOpenKeyEx(root, key, 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
    uint32_t subKeys = 0, values = 0;
    const bool empty = RegQueryInfoKey(k, &subKeys, nullptr, &values, nullptr, nullptr) == ERROR_SUCCESS &&
                       subKeys == 0 && values == 0;
    RegCloseKey(k);
    if (empty) DeleteBelow(root, key);
    return empty;
  }

  // The zone values the finish page's offer changed, while they are as it
  // left them (allowed): back to what they were, or gone when there was none.
  void restoreZone() {
    if (zoneBefore_.empty()) return;
    HKEY zone = 0;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, pkstub::kInternetZoneKey, 0, KEY_READ | KEY_WRITE, &zone) != ERROR_SUCCESS)
      return;
    for (const Value& before : zoneBefore_) {
      uint32_t now = 1, type = 0, size = sizeof now;
      if (RegQueryValueEx(zone, before.name, nullptr, &type, reinterpret_cast<uint8_t*>(&now), &size) != ERROR_SUCCESS ||
          type != REG_DWORD || size != sizeof now || now != 0)
        continue;  // changed since: the user's
      const LONG rc = before.type == REG_NONE
                          ? RegDeleteValue(zone, before.name)
                          : RegSetValueEx(zone, before.name, 0, before.type, before.data.data(),
                                          static_cast<uint32_t>(before.data.size()));
      if (rc != ERROR_SUCCESS) rowFailed_ = true;
    }
    RegCloseKey(zone);
  }

  // The rows the install wrote for one file: association and App Paths.
  void removeFileRows(Installed& file) {
    for (const SetupFileEntry* entry : file.entries) {
      const SetupFileEntry& e = *entry;
      if (e.associate != 0 && pkstub::IsOwnAssociation(e.extension, e.className)) removeAssociation(e, file);
      if (e.appPaths == 1 && pkstub::IsOwnProgram(e.name)) {
        const std::string key = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\" + e.name;
        if (SameText(ReadText(HKEY_LOCAL_MACHINE, key, "").value_or(""), file.target))
          DeleteTree(HKEY_LOCAL_MACHINE, key);
      }
    }
  }

  // The install extracted it and nobody changed it since: a regular file of
  // the manifest's length and last write (to the second, as installed). An
  // entry without a time (which no file system keeps) is judged by its length.
  static bool AsInstalled(const SetupFileEntry& e, const struct stat& st) {
    return S_ISREG(st.st_mode) && st.st_size == e.size &&
           (e.writeTime == 0 || st.st_mtim.tv_sec == pkstub::FromFileTime(e.writeTime).tv_sec);
  }

  enum class Outcome { Missing, Removed, Changed, BehindLink, Failed };

  // Checks and removes `path` in its folder, opened beneath `base`'s parent
  // without following links: the check and the removal name the same entry
  // of the same folder, whatever is renamed or planted meanwhile.
  template <class Check>
  static Outcome RemoveChecked(const std::string& base, const std::string& path, Check check) {
    std::string leaf;
    const Descriptor dir(winfs::OpenParentBeneath(Confined(base, path), &leaf));
    if (dir.get() < 0) return errno == ENOENT ? Outcome::Missing : ThroughLink(errno) ? Outcome::BehindLink : Outcome::Failed;
    struct stat st {};
    if (::fstatat(dir.get(), leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
      return errno == ENOENT ? Outcome::Missing : Outcome::Failed;
    if (S_ISLNK(st.st_mode)) return Outcome::BehindLink;
    if (!check(dir.get(), leaf, st)) return Outcome::Changed;
    return ::unlinkat(dir.get(), leaf.c_str(), 0) == 0 ? Outcome::Removed : Outcome::Failed;
  }

  // What stays is named by its place on this machine.
  void tell(Outcome o, const std::string& path) {
    switch (o) {
      case Outcome::Missing: break;
      case Outcome::Removed: r_.removed.push_back(path); break;
      case Outcome::Changed: r_.kept.push_back(winfs::ShownPath(path) + kChanged); break;
      case Outcome::BehindLink: r_.kept.push_back(winfs::ShownPath(path) + kBehindLink); break;
      case Outcome::Failed: r_.kept.push_back(winfs::ShownPath(path) + kCannotDelete); break;
    }
  }

  void removeFile(const Installed& file) {
    for (const SetupFileEntry* entry : file.entries) {
      const SetupFileEntry& e = *entry;
      std::string linkName = text::Trim(e.linkName);
      if (linkName.empty()) linkName = text::UCase(text::Left(e.name, 1)) + text::Mid(e.name, 2);
      if (e.groupLink == 1) removeLink(pkstub::LinkFilePath(linkName, pkstub::kLinkGroup), file.target, true);
      if (e.desktopLink == 1) removeLink(pkstub::LinkFilePath(linkName, pkstub::kLinkDesktop), file.target, false);
    }
    if (file.desktopAssociation) {
      const auto data = winshell::ApplicationsFolder().parent_path();
      shellapi::DesktopFailures failures;
      if (!shellapi::UninstallDesktopAssociation(kevor::ProjectAssociation(winfs::Resolve(file.target)), data,
                                                 &failures) &&
          failures.empty())
        r_.kept.push_back("Desktop-Verkn\xC3\xBCpfung in " + data.string() + kCannotDelete);
      for (const shellapi::DesktopFailure& f : failures) r_.kept.push_back(DesktopFailureText(f));
      // The desktop's folders the association was written into, while empty.
      const std::string base = winfs::ToWindows(data);
      for (const char* sub : {"applications", "icons\\hicolor\\scalable\\apps", "icons\\hicolor\\scalable",
                              "icons\\hicolor", "icons", "mime\\packages", "mime"}) {
        const std::string folder = AddBackslash(base) + sub;
        addFolder(folder, AddBackslash(base) + text::Left(sub, std::string_view(sub).find('\\')));
      }
    }
    // The install's record (size and checksum) where the manifest has one,
    // else the archive's size and time.
    const pkstub::InstalledFile* record = pkstub::FindRecord(records_, file.target);
    tell(RemoveChecked(file.base, file.target, [&](int dir, const std::string& leaf, const struct stat& st) {
           if (record) return S_ISREG(st.st_mode) && pkstub::StillAsRecorded(*record, dir, leaf);
           return file.any([&](const SetupFileEntry& e) { return AsInstalled(e, st); });
         }),
         file.target);
  }

  // A helper file the installer wrote: it goes when the manifest records it
  // and it is still that file.
  void removeHelper(const std::string& base, const std::string& path) {
    const pkstub::InstalledFile* record = pkstub::FindRecord(records_, path);
    const Outcome o = RemoveChecked(base, path, [&](int dir, const std::string& leaf, const struct stat& st) {
      return S_ISREG(st.st_mode) && record && pkstub::StillAsRecorded(*record, dir, leaf);
    });
    tell(o, path);
  }

  // A file the programs wrote for themselves (no record): it goes unless a link.
  void removeProgramFile(const std::string& base, const std::string& path) {
    tell(RemoveChecked(base, path, [](int, const std::string&, const struct stat& st) { return S_ISREG(st.st_mode); }),
         path);
  }

  // A shortcut of ours names its target; one of the same name made by
  // someone else stays. The program group's folder goes when it is empty.
  void removeLink(const std::string& file, const std::string& target, bool inGroup) {
    if (file.empty()) return;
    const std::string folder = Parent(file);
    const std::string name = winfs::Resolve(target).filename().string();
    const Outcome o = RemoveChecked(folder, file, [&](int dir, const std::string& leaf, const struct stat& st) {
      if (!S_ISREG(st.st_mode) || st.st_size > (1 << 20)) return false;
      const Descriptor fd(::openat(dir, leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
      std::string bytes(static_cast<size_t>(st.st_size), '\0');
      return fd.get() >= 0 && ::read(fd.get(), bytes.data(), bytes.size()) == st.st_size && Contains(bytes, name);
    });
    if (o == Outcome::Changed) return;  // someone else's
    tell(o, file);
    if (inGroup) addFolder(folder, folder);  // also when a run cut short took the shortcut
  }

  void removeFolder(const std::string& folder, const std::string& base) {
    const winfs::Beneath place = Confined(base, folder);
    struct stat st {};
    const std::string shown = winfs::ShownPath(folder);
    if (!winfs::StatBeneath(place, &st)) {
      if (errno != ENOENT) r_.kept.push_back(shown + (ThroughLink(errno) ? kBehindLink : kCannotDelete));
      return;
    }
    if (!S_ISDIR(st.st_mode)) {
      r_.kept.push_back(shown + kBehindLink);
      return;
    }
    if (winfs::RemoveEmptyFolderBeneath(place)) r_.removed.push_back(folder);
    else if (errno == ENOTEMPTY || errno == EEXIST) r_.kept.push_back(shown + kNotEmpty);
    else r_.kept.push_back(shown + (ThroughLink(errno) ? kBehindLink : kCannotDelete));
  }

  // The rows the install (or the program at its start) wrote for the
  // program, while they still open it; the desktop's side goes with the files.
  void removeAssociation(const SetupFileEntry& e, Installed& file) {
    const std::string cls = e.className.empty() ? e.extension : e.className;
    for (const std::string& key : {cls, std::string("emo")})
      if (Contains(ReadText(HKEY_CLASSES_ROOT, key + "\\shell\\open\\command", ""), file.target))
        DeleteTree(HKEY_CLASSES_ROOT, key);
    for (const std::string& ext : {e.extension, cls})
      if (SameText(ReadText(HKEY_CLASSES_ROOT, "." + ext, "").value_or(""), cls)) DeleteTree(HKEY_CLASSES_ROOT, "." + ext);
    file.desktopAssociation = true;
  }

  // The classes whose library is this file: their class id and ProgID keys,
  // and the keys of classes without a class id that name it.
  void unregister(const std::string& target) {
    for (const std::string& clsid : SubKeys(HKEY_CLASSES_ROOT, "CLSID")) {
      const std::string key = "CLSID\\" + clsid;
      if (!SameText(ReadText(HKEY_CLASSES_ROOT, key + "\\InprocServer32", "").value_or(""), target)) continue;
      if (auto progId = ReadText(HKEY_CLASSES_ROOT, key + "\\ProgID", ""); progId && !progId->empty() &&
          SameText(ReadText(HKEY_CLASSES_ROOT, *progId + "\\CLSID", "").value_or(""), clsid))
        DeleteTree(HKEY_CLASSES_ROOT, *progId);
      DeleteTree(HKEY_CLASSES_ROOT, key);
    }
    for (const std::string& progId : SubKeys(HKEY_CLASSES_ROOT, ""))
      if (SameText(ReadText(HKEY_CLASSES_ROOT, progId + "\\InprocServer32", "").value_or(""), target))
        DeleteTree(HKEY_CLASSES_ROOT, progId);
  }

  const pkstub::SetupProfile& p_;
  UninstallResult& r_;
  std::string manifest_;
  pkstub::InstalledFiles records_;
  std::string setupKey_;
  std::string installDir_;
  std::string appData_;
  bool ownProgram_ = false;
  bool lastSetup_ = false;
  bool rowFailed_ = false;
  std::vector<Installed> files_;
  std::vector<Value> zoneBefore_;
  std::map<std::string, std::pair<std::string, std::string>> folders_;  // upper case -> as spelled, its base
  void addFolder(const std::string& f, const std::string& base) { folders_.emplace(text::UCase(f), std::pair(f, base)); }
};

}  // namespace

UninstallResult RunUninstaller(const std::string& commandLine, UninstallUi& ui, bool checkRunning) {
  UninstallResult r;
  const std::string manifest = text::Trim(text::Replace(commandLine, "\"", ""));
  pkstub::SetupProfile profile;
  auto read = manifest.empty() ? std::nullopt : ReadManifest(manifest);
  if (!read || !pkstub::LoadSetupProfile(read->directory, profile) || !pkstub::IsPlainSetupId(profile.setupID)) {
    const int error = errno;
    ui.Tell("Die Deinstallationsdaten sind nicht lesbar:" + std::string(kCrLf) + winfs::ShownPath(manifest) +
            (ThroughLink(error) ? kBehindLink : "") + kCrLf + "Es wurde nichts entfernt.");
    return r;
  }
  if (!ui.Confirm("Soll \"" + profile.title + "\" mit allen Komponenten entfernt werden? Ihre eigenen und von Ihnen "
                  "ge\xC3\xA4nderten Dateien bleiben erhalten."))
    return r;
  // A program of the install that still runs is quitted by the person first:
  // its files would go under it, and its working folders stay behind.
  while (checkRunning && !RunningInstalledPrograms(read->records).empty())
    if (!ui.Confirm("\"" + profile.title + "\" l\xC3\xA4uft noch. Bitte beenden Sie das Programm (speichern Sie "
                    "vorher Ihre Projekte) und w\xC3\xA4hlen Sie dann \"Ja\". Mit \"Nein\" wird nichts entfernt."))
      return r;
  r.started = true;
  Uninstall uninstall(profile, r, manifest, std::move(read->records));
  uninstall.prepare();
  {
    // The rows first, in one write: when it fails, no file has gone yet.
    winreg::ChangeBatch rows;
    const bool removed = uninstall.removeRows();
    if (rows.commit() != winreg::ERROR_SUCCESS || !removed) {
      r.rowsFailed = true;
      ui.Tell("\"" + profile.title + "\" kann nicht entfernt werden: die Registrierung kann nicht ge\xC3\xA4ndert werden "
              "(sie ist gesperrt oder nicht beschreibbar)." + kCrLf + "Es wurde nichts entfernt. Bitte schlie\xC3\x9F" "en "
              "Sie die Programme des Systems und versuchen Sie es erneut.");
      return r;
    }
  }
  uninstall.removeFiles();
  const bool finished = uninstall.removeEntry();
  // What lies below a link that stays is told by the link alone.
  std::vector<std::string> links;
  for (const std::string& k : r.kept)
    if (k.ends_with(kBehindLink)) links.push_back(k.substr(0, k.size() - std::string_view(kBehindLink).size()) + "/");
  std::erase_if(r.kept, [&](const std::string& k) {
    return std::any_of(links.begin(), links.end(), [&](const std::string& l) { return k.starts_with(l); });
  });
  winreg::RemoveStoreBackup();
  std::string told = "\"" + profile.title + "\" wurde entfernt.";
  if (!finished)
    told = "\"" + profile.title + "\" wurde nicht vollst\xC3\xA4ndig entfernt: die Registrierung kann nicht "
           "ge\xC3\xA4ndert werden. Starten Sie die Deinstallation erneut, um sie abzuschlie\xC3\x9F" "en.";
  else if (!r.kept.empty())
    told = "\"" + profile.title + "\" wurde entfernt, bis auf das Folgende.";
  if (!r.kept.empty()) {
    told += std::string(kCrLf) + kCrLf + "Nicht entfernt wurde:";
    for (const std::string& k : r.kept) told += kCrLf + k;
  }
  r.complete = finished && r.kept.empty();
  ui.Tell(told);
  if (uninstall.lastSetup()) {
    RemoveCaches();
    RemoveEmptyHomeFolders();
  }
  return r;
}

UninstallResult RollBack(const std::string& manifest) {
  struct Silent final : UninstallUi {
    bool Confirm(const std::string&) override { return true; }
    void Tell(const std::string&) override {}
  } silent;
  return RunUninstaller(manifest, silent, false);
}

}  // namespace kvuninst
