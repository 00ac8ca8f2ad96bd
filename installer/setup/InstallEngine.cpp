#include "installer/setup/InstallEngine.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "common/desktop/ProjectAssociation.h"
#include "controls/services/CLS_Registry.h"
#include "controls/services/Mod_Global.h"
#include "installer/setup/Components.h"
#include "installer/setup/SafeNames.h"
#include "installer/setup/SetupArchive.h"
#include "installer/setup/SetupState.h"
#include "installer/setup/SortEntries.h"
#include "installer/setup/SystemFolders.h"
#include "installer/setup/TempFileName.h"
#include "installer/setup/TextUtilities.h"
#include "installer/setup/UninstallManifest.h"
#include "platform/automation/Error.h"
#include "platform/fs/Files.h"
#include "platform/fs/Paths.h"
#include "platform/registry/Registry.h"
#include "platform/shell/Shortcuts.h"
#include "platform/text/Numbers.h"
#include "platform/text/Strings.h"
#include "platform/win/Clock.h"
#include "platform/win/MessageLoop.h"

namespace pkstub {

namespace {

using kevor::CLS_Registry;
using kevor::Mod_Global::CreateDirTree;

constexpr const char* kCrLf = "\r\n";
constexpr int kBarLength = 53;
constexpr int32_t kRegSz = 1;
constexpr int32_t kRegDword = 4;

std::string Hotline() { return HotlineNumber; }

std::string FolderError(const std::string& folder) {
  return std::string("Fehler beim Anlegen folgendes Verzeichnisses:") + kCrLf + folder + kCrLf +
         "Entweder besitzen Sie nicht die Berechtigung, Verzeichnisse an diesem Ort anzulegen oder der "
         "Verzeichnisname ist ung\xC3\xBCltig! Dieser Fehler ist schwerwiegend und sollte durch einen Anruf bei "
         "unserer Hotline (" + Hotline() + ") gekl\xC3\xA4rt werden!";
}

std::string InUseError(const std::string& target) {
  return std::string("Datei in Benutzung:") + kCrLf + target + kCrLf +
         "Diese Datei ist gerade in Benutzung durch ein anderes Programm! Sollte nach der Installation kein "
         "Programmstart m\xC3\xB6glich sein, so schlie\xC3\x9F" "en Sie zun\xC3\xA4" "chst alle Programme und "
         "f\xC3\xBChren das Setup erneut aus. Dar\xC3\xBC" "ber hinaus k\xC3\xB6nnen Sie dieses Problem bei "
         "unserer Hotline (" + Hotline() + ") melden.";
}

std::string CopyError(const std::string& target) {
  return std::string("Fehler beim Kopieren einer Datei:") + kCrLf + target + kCrLf +
         "Entweder besitzen Sie nicht die Berechtigung, Dateien an diesem Ort anzulegen oder der Dateiname ist "
         "ung\xC3\xBCltig!";
}

std::string NameError(const SetupFileEntry& e) {
  return std::string("Ung\xC3\xBCltiger Dateiname im Setuparchiv:") + kCrLf + e.subFolder + "\\" + e.name +
         kCrLf + "Diese Datei wird nicht installiert, weil sie au\xC3\x9F" "erhalb des Zielverzeichnisses "
         "l\xC3\xA4ge.";
}

std::string RegistryRowError(const std::string& what) {
  return std::string("Unzul\xC3\xA4ssiger Registry-Eintrag im Setuparchiv:") + kCrLf + what + kCrLf +
         "Das Setup schreibt nur die Eintr\xC3\xA4ge dieses Programms.";
}

std::string RegisterError(const std::string& path, int16_t status) {
  std::string why;
  if (status == kRegisterUnreachable)
    why = "Kann auf 32-Bit OLE nicht zugreifen. Entweder besitzen Sie keine Berechtigung (Registry) oder die "
          "OLE-Komponente ist fehlerhaft!";
  else if (status == kRegisterEntryPoint)
    why = "Falscher DLL-Einstiegspunkt. Entweder besitzen Sie keine Berechtigung (Registry) oder die "
          "OLE-Komponente ist fehlerhaft!";
  else
    why = "Fehler beim Schreiben in die Systemregistrierung. Entweder besitzen Sie keine Berechtigung oder die "
          "Registry ist f\xC3\xBCr Zugriffe gesperrt!";
  return std::string("Fehler beim Registrieren einer Datei:") + kCrLf + path + kCrLf + why;
}

int RoundPercent(double v) { return static_cast<int>(text::RoundHalfEven(v)); }

bool EndsWithUpper(std::string_view s, std::string_view end) {
  const std::string u = text::UCase(s);
  return u.size() >= end.size() && u.compare(u.size() - end.size(), end.size(), end) == 0;
}

// Registry writes through the installer's copy of the registry class; a
// write that fails is passed over. The rows of one writer reach the store
// in one write when the writer goes.
class RegistryWriter {
 public:
  RegistryWriter() : reg_(CLS_Registry::Options{"PKSTUB.CLS_Registry", false}) {}

  void key(int32_t root, const std::string& section) {
    reg_.ClassKey(root);
    reg_.SectionKey(section);
    Try([&] {
      if (!reg_.KeyExists()) reg_.CreateKey();
    });
  }
  void text(const std::string& name, const std::string& value) { put(name, kRegSz, automation::Variant(value)); }
  void number(const std::string& name, int32_t value) { put(name, kRegDword, automation::Variant(value)); }
  void recreate(int32_t root, const std::string& section) {
    reg_.ClassKey(root);
    reg_.SectionKey(section);
    Try([&] { reg_.DeleteKey(); });
    Try([&] { reg_.CreateKey(); });
  }
  CLS_Registry& reg() { return reg_; }

  template <class F>
  static void Try(F f) {
    try {
      f();
    } catch (const automation::Error&) {
    }
  }

 private:
  void put(const std::string& name, int32_t type, const automation::Variant& v) {
    reg_.ValueKey(name);
    reg_.ValueType(type);
    Try([&] { reg_.Value(v); });
  }
  winreg::ChangeBatch batch_;  // first, so that it ends last
  CLS_Registry reg_;
};

// Local automation date of a file's last write, to the second.
std::optional<double> FileDate(const std::string& path) {
  struct stat st {};
  if (::lstat(winfs::Resolve(path).c_str(), &st) != 0) return std::nullopt;
  return LocalAutomationDate(st.st_mtime);
}

bool SameSecond(double a, double b) { return std::fabs(a - b) * 86400.0 < 0.5; }

timespec FromFileTime(uint64_t ft) {
  constexpr int64_t kUnixEpoch = 116444736000000000LL;
  const int64_t t = static_cast<int64_t>(ft) - kUnixEpoch;
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(t >= 0 ? t / 10000000 : -((-t + 9999999) / 10000000));
  ts.tv_nsec = static_cast<long>((t - static_cast<int64_t>(ts.tv_sec) * 10000000) * 100);
  return ts;
}

// Last-access and last-write time (this file system keeps no creation time).
void SetFileTimes(const std::string& path, uint64_t writeTime, uint64_t accessTime) {
  const timespec times[2] = {FromFileTime(accessTime), FromFileTime(writeTime)};
  ::utimensat(AT_FDCWD, winfs::Resolve(path).c_str(), times, AT_SYMLINK_NOFOLLOW);
}

// Programs (".EXE") get the execute bits wherever they can be read.
void MakeRunnable(const std::string& path) {
  if (!EndsWithUpper(path, ".EXE")) return;
  const auto p = winfs::Resolve(path);
  struct stat st {};
  if (::lstat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  mode_t mode = st.st_mode | S_IXUSR;
  if (st.st_mode & S_IRGRP) mode |= S_IXGRP;
  if (st.st_mode & S_IROTH) mode |= S_IXOTH;
  ::chmod(p.c_str(), mode);
}

void MakeWritable(const std::string& path) {
  const auto p = winfs::Resolve(path);
  struct stat st {};
  if (::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::chmod(p.c_str(), st.st_mode | S_IWUSR);
}

std::string Today() {
  win::SYSTEMTIME t;
  win::GetLocalTime(&t);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04u%02u%02u", t.wYear % 10000u, t.wMonth % 100u, t.wDay % 100u);
  return buf;
}

struct FileRef {
  size_t component;  // from 0
  size_t file;
};

class Engine {
 public:
  explicit Engine(InstallPage& page) : page_(page), s_(State()), p_(s_.profile) {}

  void run() {
    page_.EngineBusy = true;
    s_.ErrorList.clear();
    s_.ErrorMode = kErrorAsk;
    page_.EnableCancel(true);

    buildList();
    page_.SetStage("Entpacken und Kopieren der ben\xC3\xB6tigten Dateien und Anmelden der Programm-Komponenten...");
    page_.SetItem("Bereite Installation vor...");
    ShowProgress(page_, 0);
    win::Sleep(400);

    installData_ = p_.uninstallInfo == 1 && IsPlainSetupId(p_.setupID);
    if (installData_) writeSetupKey();

    temp_ = NewTempFileName();
    archive_ = ArchiveFile::Open(winfs::Resolve(s_.ArchivePath));
    SortEntries(sorted_, 0, static_cast<int64_t>(sorted_.size()) - 1);
    if (!copyFiles() || !registerFiles()) return;  // aborted at once
    archive_.reset();
    winfs::Kill(temp_);
    if (installData_) writeUninstallData();

    s_.PageResult = page_.CancelRequested ? kPageCancel : kPageNext;
    page_.EngineBusy = false;
    page_.CancelRequested = false;
    page_.End();
  }

 private:
  void buildList() {
    const int32_t count = p_.componentCount;
    for (int32_t c = 1; c <= count && static_cast<size_t>(c) <= p_.components.size(); ++c) {
      const SetupComponent& comp = p_.components[c - 1];
      page_.SetItem("Bearbeite Komponente:" + std::string(kCrLf) + comp.name);
      ShowProgress(page_, 100.0 / count * c);
      if (!comp.selected && !comp.mandatory) continue;
      for (int32_t f = 1; f <= comp.fileCount && static_cast<size_t>(f) <= comp.files.size(); ++f) {
        const SetupFileEntry& e = comp.files[f - 1];
        sorted_.push_back({text::UCase(AddBackslash(e.dirMacro) + AddBackslash(e.subFolder) + e.name),
                           static_cast<int32_t>(refs_.size())});
        refs_.push_back({static_cast<size_t>(c - 1), static_cast<size_t>(f - 1)});
      }
    }
  }

  void writeSetupKey() {
    RegistryWriter w;
    w.recreate(CLS_Registry::HKEY_LOCAL_MACHINE, "Software\\KEVOR\\Installer\\" + p_.setupID);
    w.text("InstallDir", s_.InstallDir);
    if (s_.ProgmanGroup.empty()) s_.ProgmanGroup = "ZQB Zelbrix";
    s_.ProgmanGroup = CleanLinkName(s_.ProgmanGroup);
    w.text("ProgmanGroup", s_.ProgmanGroup);
  }

  // Records an error and asks the user when the mode wants it. False when
  // the user chose to abort and confirmed: the engine stops at once.
  bool report(const std::string& text, bool ask = true) {
    s_.ErrorList.push_back(text);
    if (!ask || s_.ErrorMode != kErrorAsk) return true;
    s_.ErrorMode = page_.AskError(text);
    win::DoEvents();
    if (s_.ErrorMode != kErrorAbort || !page_.ConfirmAbort()) return true;
    page_.CancelRequested = true;
    s_.PageResult = kPageCancel;
    archive_.reset();
    winfs::Kill(temp_);
    page_.End();
    return false;
  }

  std::string macroFolder(const std::string& macro) {
    const std::string folder = MacroFolder(macro, s_.InstallDir);
    if (folder == s_.InstallDir) CreateDirTree(s_.InstallDir);
    return folder;
  }

  bool copyFiles() {
    const size_t n = sorted_.size();
    for (size_t w = 1; w <= n; ++w) {
      const SortEntry& se = sorted_[w - 1];
      if (w == 1 || text::UCase(se.key) != text::UCase(sorted_[w - 2].key)) {
        const FileRef ref = refs_[static_cast<size_t>(se.index)];
        win::DoEvents();
        if (!copyOne(p_.components[ref.component], p_.components[ref.component].files[ref.file], w, n))
          return false;
      }
      if (page_.CancelRequested) break;
      win::DoEvents();
    }
    return true;
  }

  // One file entry; false when the install was aborted.
  bool copyOne(const SetupComponent& comp, const SetupFileEntry& e, size_t w, size_t n) {
    if (e.unsafeTarget || e.name.empty()) return report(NameError(e));
    if (e.slideshow && (EndsWithUpper(e.name, ".JPG") || EndsWithUpper(e.name, "JPEG"))) {
      if (p_.pictureSize >= 1 && e.size > 0 && archive_ && ExtractMember(*archive_, e, winfs::Resolve(temp_)))
        page_.ShowSlide(temp_);
      winfs::Kill(temp_);
      return true;
    }

    const std::string macro = text::UCase(e.dirMacro);
    const std::optional<std::string> below = FolderBelow(macroFolder(e.dirMacro), e.subFolder);
    if (!below) return report(NameError(e));
    const std::string folder = *below;
    CreateDirTree(folder);
    if (!winfs::FolderExists(folder) && macro != "$APPDATA" && !report(FolderError(folder))) return false;
    const std::string target = AddBackslash(folder) + e.name;
    const auto percent = 100.0 / static_cast<double>(n) * static_cast<double>(w);

    if (e.delete_ == 1) {
      page_.SetItem("L\xC3\xB6sche nicht ben\xC3\xB6tigte Datei:" + std::string(kCrLf) + target);
      ShowProgress(page_, percent);
      win::DoEvents();
      winfs::Kill(target);
      return true;
    }

    page_.SetItem("Entpacke und kopiere Datei " + std::to_string(w) + " von " + std::to_string(n) + ":" + kCrLf +
                  target);
    ShowProgress(page_, percent);
    win::DoEvents();

    if (!keep(e, target)) {
      MakeWritable(target);
      winfs::Kill(target);
      if (winfs::FileLen(target).value_or(0) >= 1) return report(InUseError(target), false);
      if (e.size == 0) return true;
      if (archive_ && ExtractMember(*archive_, e, winfs::Resolve(target).string())) {
        SetFileTimes(target, e.writeTime, e.accessTime);
        MakeRunnable(target);
      }
    }

    const int64_t length = winfs::FileLen(target).value_or(0);
    if (length <= 0) return report(CopyError(target));
    return finishFile(comp, e, target, length);
  }

  bool keep(const SetupFileEntry& e, const std::string& target) {
    const int64_t length = winfs::FileLen(target).value_or(0);
    if (length <= 0) return false;
    if (p_.keepLarger == 1 && e.keepIfLarger == 1 && length >= e.size) return true;
    const auto date = FileDate(target);
    return date && SameSecond(*date, e.fileDate) && length == e.size;
  }

  bool finishFile(const SetupComponent& comp, const SetupFileEntry& e, const std::string& target, int64_t length) {
    if (e.appPaths == 1 && EndsWithUpper(target, ".EXE")) {
      if (!IsOwnProgram(e.name)) {
        if (!report(RegistryRowError("App Paths\\" + e.name))) return false;
      } else {
        RegistryWriter w;
        w.key(CLS_Registry::HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\" + e.name);
        w.text("", target);
        w.text("Path", ParentFolderUpper(target));
      }
    }

    std::string linkName = text::Trim(e.linkName);
    if (linkName.empty()) linkName = text::UCase(text::Left(e.name, 1)) + text::Mid(e.name, 2);
    if (e.groupLink == 1 && s_.CreateGroupLinks == 1)
      CreateLinkFile(target, linkName, kLinkGroup, comp.description, "", "");
    if (e.desktopLink == 1 && s_.CreateDesktopLinks == 1)
      CreateLinkFile(target, linkName, kLinkDesktop, comp.description, "", "");
    if (e.quickLaunchLink == 1 && s_.CreateQuickLaunchLinks == 1)
      CreateLinkFile(target, linkName, kLinkQuickLaunch, comp.description, "", "");
    if (e.groupLink || e.desktopLink || e.quickLaunchLink)
      comment_ += (comment_.empty() ? "" : kCrLf) + comp.description;

    if (e.register_ == 1) registrations_.push_back(target);

    if (e.associate != 0) {
      const std::string cls = e.className.empty() ? e.extension : e.className;
      if (!cls.empty() && !IsOwnAssociation(e.extension, cls)) {
        if (!report(RegistryRowError("." + e.extension + " / " + cls))) return false;
      } else if (!cls.empty()) {
        associate(target, cls, e);
      }
    }
    bytes_ += static_cast<uint64_t>(length);
    return true;
  }

  void associate(const std::string& target, const std::string& cls, const SetupFileEntry& e) {
    RegistryWriter w;
    RegistryWriter::Try([&] {
      w.reg().CreateEXEAssociation(target, cls, e.classDescription, e.extension, "&Open", false, "&Print", false,
                                   "&New", false, "", -1);
    });
    for (const std::string& key : {cls, std::string("emo")}) {
      w.key(CLS_Registry::HKEY_CLASSES_ROOT, key);
      w.number("BrowserFlags", 8);
      w.number("EditFlags", 65536);
      w.text("URL Protocol", "");
    }
    // "emo:" addresses open the program through the same command.
    if (text::UCase(cls) != "EMO") {
      w.key(CLS_Registry::HKEY_CLASSES_ROOT, "emo");
      w.text("", "URL:emo");
      w.key(CLS_Registry::HKEY_CLASSES_ROOT, "emo\\shell\\open\\command");
      w.text("", "\"" + target + "\" \"%1\"");
    }
    // The desktop's entry, MIME type, handler and icon, where the shortcuts go.
    shellapi::WriteDesktopAssociation(kevor::ProjectAssociation(winfs::Resolve(target)),
                                      winshell::ApplicationsFolder().parent_path());
  }

  bool registerFiles() {
    for (const std::string& path : registrations_) {
      page_.SetItem("Registriere Systemkomponente:" + std::string(kCrLf) + path);
      win::DoEvents();
      const int16_t status = RegisterComponent(path);
      if ((status == kRegisterUnreachable || status == kRegisterEntryPoint || status == kRegisterRegistry) &&
          !report(RegisterError(path, status)))
        return false;
    }
    return true;
  }

  void writeUninstallData() {
    const std::string manifest = AddBackslash(s_.ManifestDir) + p_.setupID + ".KEY";
    const std::string uninstaller = AddBackslash(s_.InstallerDataDir) + "KVUNINST.EXE";
    CreateLinkFile(uninstaller, "Deinstalliere " + p_.title, kLinkGroup, "", s_.InstallerDataDir, manifest);

    RegistryWriter w;
    w.key(CLS_Registry::HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KV-" + p_.setupID);
    w.text("DisplayName", p_.title);
    w.text("UninstallString", "\"" + uninstaller + "\" \"" + manifest + "\"");
    w.text("Publisher", "KEVOR Software");
    w.text("InstallLocation", s_.InstallDir);
    w.text("Comments", comment_);
    w.text("Contact", "KEVOR Software");
    w.text("URLInfoAbout", MakerWebAddress);
    w.text("URLUpdateInfo", MakerWebAddress);
    w.number("EstimatedSize", static_cast<int32_t>(std::min<uint64_t>(bytes_ / 1024, INT32_MAX)));
    w.text("InstallDate", Today());
  }

  InstallPage& page_;
  SetupState& s_;
  const SetupProfile& p_;
  std::vector<FileRef> refs_;
  std::vector<SortEntry> sorted_;
  std::vector<std::string> registrations_;
  std::string comment_;
  uint64_t bytes_ = 0;
  bool installData_ = false;
  std::string temp_;
  std::optional<ArchiveFile> archive_;
};

}  // namespace

void ShowProgress(InstallPage& page, double percent) {
  std::string bar;
  if (percent > 0) {
    const int length = std::min(RoundPercent(0.53 * RoundPercent(percent)), kBarLength);
    for (int i = 0; i < length; ++i) bar += "\xE2\x80\xA2";
  }
  if (bar == page.StatusText) return;
  page.StatusText = bar;
  page.SetStatus(bar);
  if (!bar.empty()) win::DoEvents();
}

void InstallFiles(InstallPage& page) { Engine(page).run(); }

}  // namespace pkstub
