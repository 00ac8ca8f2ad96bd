#include "installer/setup/InstallEngine.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>

#include "common/desktop/ProjectAssociation.h"
#include "controls/services/CLS_Registry.h"
#include "controls/services/Mod_Global.h"
#include "installer/setup/Components.h"
#include "installer/setup/FileTimes.h"
#include "installer/setup/InstalledFiles.h"
#include "installer/setup/MemberReadAhead.h"
#include "common/setup_archive/SafeNames.h"
#include "installer/setup/SetupArchive.h"
#include "installer/setup/SetupState.h"
#include "common/setup_archive/SortEntries.h"
#include "installer/setup/SystemFolders.h"
#include "installer/setup/TempFileName.h"
#include "common/setup_archive/TextUtilities.h"
#include "installer/setup/UninstallManifest.h"
#include "platform/automation/Error.h"
#include "platform/fs/Beneath.h"
#include "platform/fs/Files.h"
#include "platform/fs/FolderCursor.h"
#include "platform/fs/Paths.h"
#include "platform/registry/Registry.h"
#include "platform/shell/DesktopAssociation.h"
#include "platform/shell/Shortcuts.h"
#include "platform/text/Numbers.h"
#include "platform/text/Strings.h"
#include "platform/win/Clock.h"
#include "platform/win/MessageLoop.h"

namespace pkstub {

namespace {

using kevor::CLS_Registry;
using kevor::Mod_Global::CreateDirTree;

constexpr int kBarLength = 53;
constexpr int32_t kRegSz = 1;
constexpr int32_t kRegDword = 4;

std::string Hotline() { return HotlineNumber; }

// A path as a message shows it: a long one by its start and its end, each
// cut between characters.
std::string Shown(const std::string& path) {
  constexpr size_t kEnds = 120;
  if (path.size() <= 3 * kEnds) return path;
  auto boundary = [&](size_t at) {
    while (at > 0 && (static_cast<unsigned char>(path[at]) & 0xC0) == 0x80) --at;
    return at;
  };
  const size_t head = boundary(kEnds), tail = boundary(path.size() - kEnds);
  return path.substr(0, head) + " ... " + path.substr(tail);
}

// A size as a person reads it.
std::string Megabytes(uint64_t bytes) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
  return buf;
}

}  // namespace

std::string WriteErrorCause(int error, const std::string& folder, uint64_t needed) {
  const std::string where = Shown(winfs::ShownPath(folder));
  if (error == ENOSPC || error == EDQUOT) {
    struct statvfs vfs {};
    std::string free;
    if (::statvfs(winfs::ToLinux(folder).c_str(), &vfs) == 0)
      free = ", frei sind " + Megabytes(static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize);
    return "Auf dem Datentr\xC3\xA4ger von " + where + " ist nicht gen\xC3\xBCgend Platz: ben\xC3\xB6tigt werden " +
           Megabytes(needed) + free + ". Bitte schaffen Sie Platz und f\xC3\xBChren Sie das Setup erneut aus.";
  }
  if (error == EROFS || error == EACCES || error == EPERM)
    return "Der Ordner " + where + " ist schreibgesch\xC3\xBCtzt: Sie d\xC3\xBCrfen dort nichts anlegen.";
  if (error == ELOOP || error == ENOTDIR)
    return "Im Pfad " + where + " liegt eine Verkn\xC3\xBCpfung (ein symbolischer Link) oder eine Datei, wo ein "
           "Ordner sein sollte. Das Setup folgt ihr nicht und schreibt dort nichts.";
  return {};
}

namespace {

std::string FolderError(const std::string& folder, int error) {
  const std::string cause = WriteErrorCause(error, folder, 0);
  if (!cause.empty()) return std::string("Fehler beim Anlegen folgendes Verzeichnisses:") + kCrLf + Shown(folder) + kCrLf + cause;
  return std::string("Fehler beim Anlegen folgendes Verzeichnisses:") + kCrLf + Shown(folder) + kCrLf +
         "Entweder besitzen Sie nicht die Berechtigung, Verzeichnisse an diesem Ort anzulegen oder der "
         "Verzeichnisname ist ung\xC3\xBCltig! Dieser Fehler ist schwerwiegend und sollte durch einen Anruf bei "
         "unserer Hotline (" + Hotline() + ") gekl\xC3\xA4rt werden!";
}

std::string InUseError(const std::string& target) {
  return std::string("Datei in Benutzung:") + kCrLf + Shown(target) + kCrLf +
         "Diese Datei ist gerade in Benutzung durch ein anderes Programm! Sollte nach der Installation kein "
         "Programmstart m\xC3\xB6glich sein, so schlie\xC3\x9F" "en Sie zun\xC3\xA4" "chst alle Programme und "
         "f\xC3\xBChren das Setup erneut aus. Dar\xC3\xBC" "ber hinaus k\xC3\xB6nnen Sie dieses Problem bei "
         "unserer Hotline (" + Hotline() + ") melden.";
}

std::string CopyError(const std::string& target, int error = 0, const std::string& folder = {}, uint64_t needed = 0) {
  const std::string cause = WriteErrorCause(error, folder, needed);
  return std::string("Fehler beim Kopieren einer Datei:") + kCrLf + Shown(target) + kCrLf +
         (cause.empty() ? "Entweder besitzen Sie nicht die Berechtigung, Dateien an diesem Ort anzulegen oder der "
                          "Dateiname ist ung\xC3\xBCltig!"
                        : cause);
}

// Why a registration step failed, for the person.
std::string RegistrationCause(const std::string& path, int error, int exitCode) {
  if (exitCode != 0)
    return "Das Werkzeug endete mit dem Fehlercode " + std::to_string(exitCode) + ".";
  if (error == ELOOP)
    return Shown(path) + " ist eine Verkn\xC3\xBCpfung (ein symbolischer Link) oder eine Datei, wo ein Ordner sein "
           "sollte. Das Setup folgt ihr nicht und schreibt dort nichts.";
  if (error == ENXIO)
    return Shown(path) + " ist keine gew\xC3\xB6hnliche Datei (eine Pipe, ein Socket oder ein Ger\xC3\xA4t). Das "
           "Werkzeug des Desktops w\xC3\xBCrde darauf ewig warten; es wurde nicht gestartet.";
  if (error == ETIMEDOUT)
    return "Das Werkzeug des Desktops endete nicht in " + std::to_string(shellapi::kToolLimit.count() / 1000) +
           " Sekunden und wurde beendet.";
  const std::string cause = WriteErrorCause(error, winfs::ToWindows(std::filesystem::path(path).parent_path()), 0);
  if (!cause.empty()) return cause;
  return error != 0 ? std::string("(") + std::strerror(error) + ")" : std::string();
}

std::string MenuEntryError(const std::string& file, int error) {
  const std::string shown = winfs::ShownPath(file);
  // A link in the menu's folders is named itself.
  const auto link = shellapi::LinkOnTheWay(winshell::ApplicationsFolder().parent_path(),
                                           winfs::Resolve(file).parent_path());
  return std::string("Fehler beim Anlegen des Men\xC3\xBC" "eintrags:") + kCrLf + Shown(shown) + kCrLf +
         RegistrationCause(link.empty() ? shown : link.string(), link.empty() ? error : ELOOP, 0);
}

std::string DesktopStepError(const shellapi::DesktopFailure& f) {
  using Step = shellapi::DesktopFailure::Step;
  std::string what;
  switch (f.step) {
    case Step::Entry: what = "Fehler beim Anmelden des Programms am Desktop:"; break;
    case Step::MimeDefinition: what = "Fehler beim Anmelden des Projekt-Dateityps am Desktop:"; break;
    case Step::Icon: what = "Fehler beim Ablegen des Programmsymbols:"; break;
    case Step::DefaultApplication: what = "Fehler beim Eintragen als Standardprogramm f\xC3\xBCr Projekte:"; break;
    case Step::MimeDatabase: what = "Fehler beim Erneuern der Dateityp-Datenbank des Desktops:"; break;
    case Step::DesktopDatabase: what = "Fehler beim Erneuern der Programm-Datenbank des Desktops:"; break;
  }
  return what + kCrLf + Shown(f.path.string()) + kCrLf + RegistrationCause(f.path.string(), f.error, f.exitCode);
}

std::string NameError(const SetupFileEntry& e) {
  return std::string("Ung\xC3\xBCltiger Dateiname im Setuparchiv:") + kCrLf + Shown(e.subFolder + "\\" + e.name) +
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

// The bar for `percent` into the page's status, only when it differs from
// the one shown; true when it did.
bool SetProgressText(InstallPage& page, double percent) {
  const int length = percent > 0 ? std::min(RoundPercent(0.53 * RoundPercent(percent)), kBarLength) : 0;
  constexpr std::string_view kBullet = "\xE2\x80\xA2";
  const size_t bytes = static_cast<size_t>(std::max(length, 0)) * kBullet.size();
  // Compared in place: most calls change nothing.
  bool same = page.StatusText.size() == bytes;
  for (size_t at = 0; same && at < bytes; at += kBullet.size())
    same = page.StatusText.compare(at, kBullet.size(), kBullet) == 0;
  if (same) return false;
  std::string bar;
  bar.reserve(bytes);
  for (int i = 0; i < length; ++i) bar += kBullet;
  page.StatusText = bar;
  page.SetStatus(bar);
  return true;
}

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

bool SameSecond(double a, double b) { return std::fabs(a - b) * 86400.0 < 0.5; }

// Programs (".EXE") get the execute bits wherever they can be read.
mode_t InstalledMode(const std::string& name) {
  mode_t mode = 0666 & ~winfs::ProcessUmask();
  if (!EndsWithUpper(name, ".EXE")) return mode;
  mode |= S_IXUSR;
  if (mode & S_IRGRP) mode |= S_IXGRP;
  if (mode & S_IROTH) mode |= S_IXOTH;
  return mode;
}

// A regular file's status in the folder `dir`; links and folders are not files.
std::optional<struct stat> FileStatus(int dir, const std::string& leaf) {
  struct stat st {};
  if (dir < 0 || ::fstatat(dir, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
    return std::nullopt;
  return st;
}

int64_t FileLength(int dir, const std::string& leaf) {
  const auto st = FileStatus(dir, leaf);
  return st ? static_cast<int64_t>(st->st_size) : 0;
}

// Whether a member's target would be longer than a path may be here (the
// folder's Linux name of `folderLength` bytes and the file name within
// PATH_MAX, the file name within NAME_MAX): such a chain of folders is
// refused before any of it is made.
bool TooLong(size_t folderLength, const std::string& name) {
  return name.size() > NAME_MAX || folderLength + 1 + name.size() >= PATH_MAX;
}

// The folder of a macro, made once, and a cursor beneath it.
struct MacroFolder {
  std::string text;  // Windows-style, as the messages and registry rows show it
  std::filesystem::path mapped;  // winfs::ToLinux(text), which its sub-folders are checked against
  std::filesystem::path linux;
  std::vector<std::string> prefix;  // from the cursor's root down to the folder
  std::unique_ptr<winfs::FolderCursor> cursor;
};

std::string Today() {
  win::SYSTEMTIME t;
  win::GetLocalTime(&t);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04u%02u%02u", t.wYear % 10000u, t.wMonth % 100u, t.wDay % 100u);
  return buf;
}

// A picture of the slide show, shown rather than installed.
bool IsSlide(const SetupFileEntry& e) {
  return e.slideshow && (EndsWithUpper(e.name, ".JPG") || EndsWithUpper(e.name, "JPEG"));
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
    if (s_.ManifestError != 0) {
      // No folder for the manifest: nothing was written, and nothing is.
      s_.StoppedBecause = FolderError(s_.ManifestDir, s_.ManifestError);
      if (!report(s_.StoppedBecause)) return;  // ended already
      page_.CancelRequested = true;
      s_.PageResult = kPageCancel;
      page_.End();
      return;
    }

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
    s_.Installed.Reserve(s_.Installed.size() + sorted_.size() + s_.Previous.size());
    startReadAhead();
    if (!copyFiles() || !registerFiles()) return;  // aborted at once
    ahead_.reset();
    archive_.reset();
    winfs::Kill(temp_);
    if (installData_ && !writeUninstallData()) return;  // aborted at once
    writeRecords();

    s_.PageResult = page_.CancelRequested ? kPageCancel : kPageNext;
    page_.EngineBusy = false;
    page_.CancelRequested = false;
    page_.End();
  }

 private:
  void buildList() {
    const int32_t count = p_.componentCount;
    size_t most = 0;
    for (const SetupComponent& comp : p_.components) most += comp.files.size();
    sorted_.reserve(most);
    refs_.reserve(most);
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
    ahead_.reset();
    archive_.reset();
    winfs::Kill(temp_);
    page_.End();
    return false;
  }

  // A file the install could not put in place: named on the finish page,
  // its error reported.
  // `shown`: the name as the person sees it.
  bool missing(const std::string& shown, const std::string& error, bool ask = true) {
    s_.MissingFiles.push_back(shown);
    return report(error, ask);
  }

  MacroFolder& macroFolder(const std::string& macro) {
    std::string m = text::UCase(macro);
    if (m != "$WINSYSPATH" && m != "$WINPATH" && m != "$APPDATA") m.clear();
    MacroFolder& f = macros_[m];
    if (f.cursor) return f;
    f.text = MacroFolderPath(m, s_.InstallDir);
    f.mapped = winfs::ToLinux(f.text);
    // On the program's own drives every folder from the drive's down is made
    // and opened beneath its parent without following links (a link planted
    // at "C:\KEVOR" stops the install there); a Linux folder is the person's
    // choice, and only below it nothing is followed.
    if (const winfs::Beneath place = winfs::ResolvePrivate(f.text); place.ok()) {
      f.prefix = place.parts;
      f.linux = place.shown();
      f.cursor = std::make_unique<winfs::FolderCursor>(place.root);
    } else {
      CreateDirTree(f.text);
      f.linux = winfs::Resolve(f.text);
      f.cursor = std::make_unique<winfs::FolderCursor>(f.linux);
    }
    return f;
  }

  // The folder of the entries of one macro and sub-folder, which the sorted
  // list brings one after another: checked, joined and opened once.
  struct Place {
    std::string macro, subFolder;  // as the entries give them
    MacroFolder* root = nullptr;
    bool appData = false;
    std::optional<std::vector<std::string>> parts;  // none: it would leave its folder
    std::string folder;                             // Windows-style
    size_t linuxLength = 0;                         // of the folder's Linux name
    int dir = -1;                                   // opened by the root's cursor
  };

  Place& placeOf(const SetupFileEntry& e) {
    if (place_.root && place_.macro == e.dirMacro && place_.subFolder == e.subFolder) return place_;
    place_ = Place{};
    place_.macro = e.dirMacro;
    place_.subFolder = e.subFolder;
    place_.root = &macroFolder(e.dirMacro);
    place_.appData = text::UCase(e.dirMacro) == "$APPDATA";
    place_.parts = FolderPartsBelowLinux(place_.root->mapped, e.subFolder);
    if (!place_.parts) return place_;
    place_.folder = JoinFolder(place_.root->text, *place_.parts);
    place_.linuxLength = place_.root->linux.native().size();
    for (const std::string& part : *place_.parts) place_.linuxLength += 1 + part.size();
    place_.parts->insert(place_.parts->begin(), place_.root->prefix.begin(), place_.root->prefix.end());
    return place_;
  }

  // The entry the w-th of the sorted list stands for (from 1); none for a
  // repeat of the previous key, which is passed over.
  const SetupFileEntry* sortedEntry(size_t w) const {
    if (w > 1 && sorted_[w - 1].key == sorted_[w - 2].key) return nullptr;
    const FileRef ref = refs_[static_cast<size_t>(sorted_[w - 1].index)];
    return &p_.components[ref.component].files[ref.file];
  }

  // The members the copy will extract, read ahead in the order it takes them.
  void startReadAhead() {
    if (!archive_) return;
    std::vector<const SetupFileEntry*> members;
    aheadOf_.assign(sorted_.size() + 1, kNotAhead);
    for (size_t w = 1; w <= sorted_.size(); ++w) {
      const SetupFileEntry* e = sortedEntry(w);
      if (!e || e->unsafeTarget || e->name.empty() || IsSlide(*e) || e->delete_ == 1 || e->size <= 0) continue;
      aheadOf_[w] = members.size();
      members.push_back(e);
    }
    ahead_.emplace(*archive_, std::move(members));
  }

  // The w-th entry's member as the new file `leaf` in `dir`: from the
  // read-ahead where it has it, else streamed from the archive here.
  // `record` gets the file's size, time and checksum as written.
  bool extract(const SetupFileEntry& e, size_t w, int dir, const std::string& leaf, const timespec* times,
               InstalledFile& record) {
    const mode_t mode = InstalledMode(e.name);
    record.size = e.size;
    if (ahead_ && w < aheadOf_.size() && aheadOf_[w] != kNotAhead) {
      const MemberReadAhead::Member m = ahead_->Take(aheadOf_[w]);
      if (m.state == MemberReadAhead::Member::State::Content) {
        record.checksum = m.checksum;
        return WriteMemberAt(m.content, dir, leaf, mode, times, &record.writeTime);
      }
      if (m.state == MemberReadAhead::Member::State::Failed) return false;
    }
    return ExtractMemberAt(*archive_, e, dir, leaf, mode, times, &record.writeTime, &record.checksum);
  }

  bool copyFiles() {
    const size_t n = sorted_.size();
    for (size_t w = 1; w <= n; ++w) {
      if (const SetupFileEntry* e = sortedEntry(w)) {
        const FileRef ref = refs_[static_cast<size_t>(sorted_[w - 1].index)];
        pump();
        if (!copyOne(p_.components[ref.component], *e, w, n)) return false;
      }
      pump();
      // A logout or kill (TERM, INT, HUP) ends the copy as Cancel does.
      if (win::QuitRequested()) page_.CancelRequested = true;
      if (page_.CancelRequested) break;
    }
    return true;
  }

  // Lets window events run, at most every few milliseconds: with many small
  // files the page would otherwise spend the install drawing.
  void pump() {
    const win::TimePoint now = win::Now();
    if (pumped_ && now - lastPump_ < kPumpEvery) return;
    pumped_ = true;
    lastPump_ = now;
    win::DoEvents();
  }

  // One file entry; false when the install was aborted.
  bool copyOne(const SetupComponent& comp, const SetupFileEntry& e, size_t w, size_t n) {
    if (e.unsafeTarget || e.name.empty()) return missing(e.subFolder + "\\" + e.name, NameError(e));
    if (IsSlide(e)) {
      if (p_.pictureSize >= 1 && e.size > 0 && archive_ && ExtractMember(*archive_, e, winfs::Resolve(temp_)))
        page_.ShowSlide(temp_);
      winfs::Kill(temp_);
      return true;
    }

    Place& place = placeOf(e);
    if (!place.parts || TooLong(place.linuxLength, e.name))
      return missing(e.subFolder + "\\" + e.name, NameError(e));
    if (place.dir < 0) place.dir = place.root->cursor->MoveTo(*place.parts, true);
    const int dir = place.dir;
    if (dir < 0 && !place.appData && !report(FolderError(place.folder, errno))) return false;
    const std::string target = AddBackslash(place.folder) + e.name;
    bool absent = false;  // known not to be there: made without a look
    const std::string leaf = dir >= 0 ? place.root->cursor->Entry(e.name, &absent) : e.name;
    const auto percent = 100.0 / static_cast<double>(n) * static_cast<double>(w);

    if (e.delete_ == 1) {
      page_.SetItem("L\xC3\xB6sche nicht ben\xC3\xB6tigte Datei:" + std::string(kCrLf) + target);
      SetProgressText(page_, percent);  // drawn by the paced event run
      pump();
      if (dir >= 0 && !absent) ::unlinkat(dir, leaf.c_str(), 0);
      return true;
    }

    page_.SetItem("Entpacke und kopiere Datei " + std::to_string(w) + " von " + std::to_string(n) + ":" + kCrLf +
                  target);
    SetProgressText(page_, percent);  // drawn by the paced event run
    pump();

    int64_t length = 0;
    int error = 0;
    const auto existing = absent ? std::nullopt : FileStatus(dir, leaf);
    const InstalledFile* before = existing ? FindRecord(s_.Previous, target) : nullptr;
    if (before && !StillAsRecorded(*before, dir, leaf)) {
      // Changed by the person since the earlier install: theirs, kept.
      length = existing->st_size;
      s_.KeptFiles.push_back(winfs::ShownPath(target));
      PutRecord(s_.Installed, *before);
    } else if (existing && keep(e, *existing)) {
      length = existing->st_size;
      if (auto r = RecordFile(dir, leaf, target)) PutRecord(s_.Installed, std::move(*r));
    } else if (dir >= 0) {
      // Replace: writable first, as the target may be read-only; a link or
      // folder in its place is not followed.
      if (existing) ::fchmodat(dir, leaf.c_str(), existing->st_mode | S_IWUSR, AT_SYMLINK_NOFOLLOW);
      if (!absent) ::unlinkat(dir, leaf.c_str(), 0);
      if (!absent && FileLength(dir, leaf) >= 1) return missing(winfs::ShownPath(target), InUseError(target), false);
      if (e.size == 0) return true;
      // Last-access and last-write time (this file system keeps no creation time).
      const timespec times[2] = {FromFileTime(e.accessTime), FromFileTime(e.writeTime)};
      errno = 0;
      // Recorded from the bytes as they were written: no read back.
      InstalledFile record{target};
      if (archive_ && extract(e, w, dir, leaf, times, record)) {
        place.root->cursor->Added(leaf);
        length = e.size;
        PutRecord(s_.Installed, std::move(record));
      } else {
        error = errno;
      }
    } else if (e.size == 0) {
      return true;
    }
    if (length <= 0)
      return missing(winfs::ShownPath(target), CopyError(target, error, place.folder, static_cast<uint64_t>(e.size)));
    return finishFile(comp, e, target, length);
  }

  bool keep(const SetupFileEntry& e, const struct stat& existing) const {
    const int64_t length = existing.st_size;
    if (length <= 0) return false;
    if (p_.keepLarger == 1 && e.keepIfLarger == 1 && length >= e.size) return true;
    return SameSecond(LocalAutomationDate(existing.st_mtime), e.fileDate) && length == e.size;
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

    if (e.groupLink || e.desktopLink || e.quickLaunchLink) {
      std::string linkName = text::Trim(e.linkName);
      if (linkName.empty()) linkName = text::UCase(text::Left(e.name, 1)) + text::Mid(e.name, 2);
      if (e.groupLink == 1 && s_.CreateGroupLinks == 1 &&
          !CreateLinkFile(target, linkName, kLinkGroup, comp.description, "", "") &&
          !registrationFailed(LinkFilePath(linkName, kLinkGroup), errno))
        return false;
      if (e.desktopLink == 1 && s_.CreateDesktopLinks == 1 &&
          !CreateLinkFile(target, linkName, kLinkDesktop, comp.description, "", ""))
        s_.NoDesktopLink = true;
      if (e.quickLaunchLink == 1 && s_.CreateQuickLaunchLinks == 1)
        CreateLinkFile(target, linkName, kLinkQuickLaunch, comp.description, "", "");
      comment_ += (comment_.empty() ? "" : kCrLf) + comp.description;
    }

    if (e.register_ == 1) registrations_.push_back(target);

    if (e.associate != 0) {
      const std::string cls = e.className.empty() ? e.extension : e.className;
      if (!cls.empty() && !IsOwnAssociation(e.extension, cls)) {
        if (!report(RegistryRowError("." + e.extension + " / " + cls))) return false;
      } else if (!cls.empty() && !associate(target, cls, e)) {
        return false;
      }
    }
    bytes_ += static_cast<uint64_t>(length);
    return true;
  }

  // False when the person chose to abort at a failed step.
  bool associate(const std::string& target, const std::string& cls, const SetupFileEntry& e) {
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
    // The database tools run while the page takes its events: Cancel, the
    // window's close and an end signal end a tool that runs.
    shellapi::DesktopFailures failures;
    shellapi::InstallDesktopAssociation(kevor::ProjectAssociation(winfs::Resolve(target)),
                                        winshell::ApplicationsFolder().parent_path(), &failures, [this] {
                                          win::DoEvents();
                                          if (win::QuitRequested()) page_.CancelRequested = true;
                                          return !page_.CancelRequested;
                                        });
    if (page_.CancelRequested) return true;  // the install is being cancelled: no question about it
    for (const shellapi::DesktopFailure& f : failures)
      if (!registrationFailed(f.path.string(), DesktopStepError(f))) return false;
    return true;
  }

  // A registration step that failed: listed on the finish page as a missing
  // file is, its error reported. False when the person chose to abort.
  bool registrationFailed(const std::string& shown, const std::string& error) {
    s_.FailedRegistrations.push_back(winfs::ShownPath(shown));
    return report(error);
  }
  bool registrationFailed(const std::string& menuEntry, int error) {
    return registrationFailed(menuEntry, MenuEntryError(menuEntry, error));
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

  // The manifest again, now with what this install put in place; what an
  // earlier install recorded of files it did not touch stays recorded.
  void writeRecords() {
    if (s_.ManifestPath.empty()) return;
    for (const InstalledFile& r : s_.Previous)
      if (!FindRecord(s_.Installed, r.target)) s_.Installed.Add(r);
    WriteUninstallManifest(s_.ManifestPath, s_.PackedDirectory, TimeSeededRandom(), s_.Installed);
  }

  // False when the person chose to abort at a failed menu entry.
  bool writeUninstallData() {
    const std::string manifest = AddBackslash(s_.ManifestDir) + p_.setupID + ".KEY";
    const std::string uninstaller = AddBackslash(s_.InstallerDataDir) + "KVUNINST.EXE";
    const std::string name = "Deinstalliere " + p_.title;
    if (!CreateLinkFile(uninstaller, name, kLinkGroup, "", s_.InstallerDataDir, manifest) &&
        !registrationFailed(LinkFilePath(name, kLinkGroup), errno))
      return false;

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
    return true;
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
  std::optional<MemberReadAhead> ahead_;  // reads archive_, so it is declared after it
  static constexpr size_t kNotAhead = SIZE_MAX;
  std::vector<size_t> aheadOf_;  // by place in the sorted list: the read-ahead's index
  std::map<std::string, MacroFolder> macros_;  // by macro; "" for the install folder
  Place place_;
  static constexpr win::Duration kPumpEvery = std::chrono::milliseconds(20);
  win::TimePoint lastPump_{};
  bool pumped_ = false;
};

}  // namespace

void ShowProgress(InstallPage& page, double percent) {
  if (SetProgressText(page, percent) && !page.StatusText.empty()) win::DoEvents();
}

void InstallFiles(InstallPage& page) { Engine(page).run(); }

}  // namespace pkstub
