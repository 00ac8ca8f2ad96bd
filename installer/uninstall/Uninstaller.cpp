#include "installer/uninstall/Uninstaller.h"

#include <sys/stat.h>

#include <algorithm>
#include <map>

#include "common/desktop/ProjectAssociation.h"
#include "installer/setup/Components.h"
#include "installer/setup/FileTimes.h"
#include "installer/setup/SafeNames.h"
#include "installer/setup/SetupArchive.h"
#include "installer/setup/SetupDirectory.h"
#include "installer/setup/SetupState.h"
#include "installer/setup/SortEntries.h"
#include "installer/setup/Startup.h"
#include "installer/setup/SystemFolders.h"
#include "installer/setup/TextUtilities.h"
#include "platform/fs/Files.h"
#include "platform/fs/Paths.h"
#include "platform/registry/Registry.h"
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
constexpr size_t kMaxManifestBytes = 64u << 20;

// The first byte of a zlib stream of the deflate method (which the manifest
// replaced by a random one) is the one that makes its header check add up.
std::optional<std::vector<uint8_t>> ReadManifest(const std::string& path) {
  const auto bytes = winfs::ReadFileBytes(path, kMaxManifestBytes);
  if (!bytes || bytes->size() < 2) return std::nullopt;
  std::vector<uint8_t> packed(bytes->begin(), bytes->end());
  for (uint8_t window = 0; window <= 7; ++window) {
    packed[0] = static_cast<uint8_t>(window << 4 | 8);
    if ((packed[0] * 256 + packed[1]) % 31 != 0) continue;
    if (auto directory = pkstub::InflateDirectory(packed)) return directory;
  }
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

// A key with everything below it.
void DeleteTree(HKEY root, const std::string& key) {
  for (const std::string& sub : SubKeys(root, key)) DeleteTree(root, key + "\\" + sub);
  RegDeleteKey(root, key);
}

bool SameText(std::string_view a, std::string_view b) { return text::UCase(a) == text::UCase(b); }

// The folder above, spelled as given.
std::string Parent(const std::string& path) {
  const size_t cut = path.find_last_of('\\');
  return cut == std::string::npos || cut < 3 ? path : path.substr(0, cut);
}

bool Contains(const std::optional<std::string>& haystack, const std::string& needle) {
  return haystack && text::UCase(*haystack).find(text::UCase(needle)) != std::string::npos;
}

class Uninstall {
 public:
  Uninstall(const pkstub::SetupProfile& p, UninstallResult& r, std::string manifest)
      : p_(p), r_(r), manifest_(std::move(manifest)) {}

  void run() {
    pkstub::EnsureAppData();  // as the installer saw it
    const std::string setupKey = "Software\\KEVOR\\Installer\\" + p_.setupID;
    installDir_ = ReadText(HKEY_LOCAL_MACHINE, setupKey, "InstallDir").value_or("");
    pkstub::State().ProgmanGroup = ReadText(HKEY_LOCAL_MACHINE, setupKey, "ProgmanGroup").value_or("");
    collect();

    // 1. The uninstall entry and its shortcut, written last by the install.
    DeleteTree(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KV-" + p_.setupID);
    removeLink(pkstub::LinkFilePath("Deinstalliere " + p_.title, pkstub::kLinkGroup), "KVUNINST.EXE", true);
    // 2. Classes of the registered libraries.
    for (auto it = files_.rbegin(); it != files_.rend(); ++it)
      if (it->any([](const SetupFileEntry& e) { return e.register_ == 1; })) unregister(it->target);
    // 3. Each file with what was made for it, the last installed first.
    for (auto it = files_.rbegin(); it != files_.rend(); ++it) removeFile(*it);
    // 4. The setup's own data.
    DeleteTree(HKEY_LOCAL_MACHINE, setupKey);
    if (winfs::Kill(manifest_)) r_.removed.push_back(manifest_);
    addFolder(Parent(manifest_));
    // 5. Folders, the deepest first, while they are empty.
    std::vector<std::string> folders;
    for (const auto& [key, f] : folders_) folders.push_back(f);
    std::sort(folders.begin(), folders.end(), [](const std::string& a, const std::string& b) {
      return std::count(a.begin(), a.end(), '\\') > std::count(b.begin(), b.end(), '\\');
    });
    for (const std::string& f : folders) {
      if (!winfs::FolderExists(f)) continue;
      if (winfs::RmDir(f)) r_.removed.push_back(f);
      else r_.kept.push_back(f + " (der Ordner ist nicht leer)");
    }
  }

 private:
  // One target with every entry that names it (the components may carry
  // it with different dates; which one the install took depends on the
  // components chosen).
  struct Installed {
    std::vector<const SetupFileEntry*> entries;
    std::string target;
    template <class F>
    bool any(F f) const {
      return std::any_of(entries.begin(), entries.end(), [&](const SetupFileEntry* e) { return f(*e); });
    }
  };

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
      files_.push_back({{&e}, AddBackslash(*folder) + e.name});
      // Every folder from the file's up to the install folder (which the
      // install made) or below the platform's folder.
      const bool ownRoot = SameText(root, installDir_);
      for (std::string f = *folder; f.size() > root.size() && Parent(f) != f; f = Parent(f)) addFolder(f);
      if (ownRoot) addFolder(root);
    }
  }

  // The install extracted it and nobody changed it since: its length and
  // last write (to the second) are the manifest's. An entry without a time
  // (which no file system keeps) is judged by its length.
  static bool AsInstalled(const SetupFileEntry& e, const std::string& target) {
    struct stat st {};
    if (::lstat(winfs::Resolve(target).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return st.st_size == e.size && (e.writeTime == 0 || st.st_mtim.tv_sec == pkstub::FromFileTime(e.writeTime).tv_sec);
  }

  void removeFile(const Installed& file) {
    const std::string& target = file.target;
    for (const SetupFileEntry* entry : file.entries) {
      const SetupFileEntry& e = *entry;
      if (e.associate != 0 && pkstub::IsOwnAssociation(e.extension, e.className)) removeAssociation(e, target);
      std::string linkName = text::Trim(e.linkName);
      if (linkName.empty()) linkName = text::UCase(text::Left(e.name, 1)) + text::Mid(e.name, 2);
      if (e.groupLink == 1) removeLink(pkstub::LinkFilePath(linkName, pkstub::kLinkGroup), target, true);
      if (e.desktopLink == 1) removeLink(pkstub::LinkFilePath(linkName, pkstub::kLinkDesktop), target, false);
      if (e.appPaths == 1 && pkstub::IsOwnProgram(e.name)) {
        const std::string key = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\" + e.name;
        if (SameText(ReadText(HKEY_LOCAL_MACHINE, key, "").value_or(""), target)) DeleteTree(HKEY_LOCAL_MACHINE, key);
      }
    }
    if (!winfs::FileExists(target)) return;
    if (!file.any([&](const SetupFileEntry& e) { return AsInstalled(e, target); })) {
      r_.kept.push_back(target + " (seit der Installation ge\xC3\xA4ndert)");
      return;
    }
    if (winfs::Kill(target)) r_.removed.push_back(target);
    else r_.kept.push_back(target + " (kann nicht gel\xC3\xB6scht werden)");
  }

  // A shortcut of ours names its target; one of the same name made by
  // someone else stays. The program group's folder goes when it is empty.
  void removeLink(const std::string& file, const std::string& target, bool inGroup) {
    if (file.empty() || !winfs::FileExists(file)) return;
    const auto bytes = winfs::ReadFileBytes(file, 1u << 20);
    if (!Contains(bytes, winfs::Resolve(target).filename().string())) return;
    if (winfs::Kill(file)) r_.removed.push_back(file);
    else r_.kept.push_back(file + " (kann nicht gel\xC3\xB6scht werden)");
    if (inGroup) addFolder(Parent(file));
  }

  // The rows the install wrote for the program, while they still open it.
  void removeAssociation(const SetupFileEntry& e, const std::string& target) {
    const std::string cls = e.className.empty() ? e.extension : e.className;
    for (const std::string& key : {cls, std::string("emo")})
      if (Contains(ReadText(HKEY_CLASSES_ROOT, key + "\\shell\\open\\command", ""), target))
        DeleteTree(HKEY_CLASSES_ROOT, key);
    if (SameText(ReadText(HKEY_CLASSES_ROOT, "." + e.extension, "").value_or(""), cls))
      DeleteTree(HKEY_CLASSES_ROOT, "." + e.extension);
    const auto data = winshell::ApplicationsFolder().parent_path();
    if (!shellapi::RemoveDesktopAssociation(kevor::ProjectAssociation(winfs::Resolve(target)), data))
      r_.kept.push_back("Desktop-Verkn\xC3\xBCpfung in " + data.string() + " (kann nicht gel\xC3\xB6scht werden)");
  }

  // The classes whose library is this file: their class id and ProgID keys.
  void unregister(const std::string& target) {
    for (const std::string& clsid : SubKeys(HKEY_CLASSES_ROOT, "CLSID")) {
      const std::string key = "CLSID\\" + clsid;
      if (!SameText(ReadText(HKEY_CLASSES_ROOT, key + "\\InprocServer32", "").value_or(""), target)) continue;
      if (auto progId = ReadText(HKEY_CLASSES_ROOT, key + "\\ProgID", ""); progId && !progId->empty() &&
          SameText(ReadText(HKEY_CLASSES_ROOT, *progId + "\\CLSID", "").value_or(""), clsid))
        DeleteTree(HKEY_CLASSES_ROOT, *progId);
      DeleteTree(HKEY_CLASSES_ROOT, key);
    }
  }

  const pkstub::SetupProfile& p_;
  UninstallResult& r_;
  std::string manifest_;
  std::string installDir_;
  std::vector<Installed> files_;
  std::map<std::string, std::string> folders_;  // upper case -> as spelled
  void addFolder(const std::string& f) { folders_.emplace(text::UCase(f), f); }
};

}  // namespace

UninstallResult RunUninstaller(const std::string& commandLine, UninstallUi& ui) {
  UninstallResult r;
  const std::string manifest = text::Trim(text::Replace(commandLine, "\"", ""));
  pkstub::SetupProfile profile;
  const auto directory = manifest.empty() ? std::nullopt : ReadManifest(manifest);
  if (!directory || !pkstub::LoadSetupProfile(*directory, profile) || !pkstub::IsPlainSetupId(profile.setupID)) {
    ui.Tell("Die Deinstallationsdaten sind nicht lesbar:" + std::string(kCrLf) + manifest + kCrLf +
            "Es wurde nichts entfernt.");
    return r;
  }
  if (!ui.Confirm("Soll \"" + profile.title + "\" mit allen Komponenten entfernt werden? Ihre eigenen und von Ihnen "
                  "ge\xC3\xA4nderten Dateien bleiben erhalten."))
    return r;
  r.started = true;
  winreg::ChangeBatch rows;
  Uninstall(profile, r, manifest).run();
  rows.commit();
  std::string told = "\"" + profile.title + "\" wurde entfernt.";
  if (!r.kept.empty()) {
    told += std::string(kCrLf) + kCrLf + "Nicht entfernt wurde:";
    for (const std::string& k : r.kept) told += kCrLf + k;
  }
  ui.Tell(told);
  return r;
}

}  // namespace kvuninst
