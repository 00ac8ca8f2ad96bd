/*
 * Runs the installer from start to end. RunInstaller first notes which home-folder chains are
 * missing, then Start works out the archive path, shows the intro, offers removal of unfinished
 * installs, checks write access, reads the archive header and hands over to the pages. Afterwards
 * markers are released. If no install began, the folders the pages made, the start's traces and
 * the missing home folders are removed again, each only while empty. BeginInstall, called from the
 * pages, makes the data folders and places the run-time library and helper files. When a manifest
 * is wanted, it also writes that manifest before any program file, so the install can be removed
 * from then on. All steps share State().
 */
#include "installer/setup/Startup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "installer/setup/AccessChecks.h"
#include "installer/setup/Components.h"
#include "installer/setup/RuntimeLibrary.h"
#include "common/setup_archive/SafeNames.h"
#include "installer/setup/SetupArchive.h"
#include "installer/setup/SetupState.h"
#include "installer/setup/SystemFolders.h"
#include "installer/setup/TempFileName.h"
#include "common/setup_archive/TextUtilities.h"
#include "installer/setup/UninstallManifest.h"
#include "platform/fs/Beneath.h"
#include "platform/fs/Files.h"
#include "platform/fs/Folders.h"
#include "platform/fs/Paths.h"
#include "platform/registry/Registry.h"
#include "platform/text/Strings.h"
#include "platform/win/Clock.h"
#include "platform/win/MessageLoop.h"

namespace pkstub {

namespace {

// Adds a blank line and the bracketed ArchiveErrorText of `level`, so the warning shows what kind
// of damage was found.
std::string DamagedText(ArchiveError level) {
  return std::string("Dieses Setuparchiv ist besch\xC3\xA4" "digt und kann deshalb nicht ausgef\xC3\xBChrt werden. "
                     "Bitte pr\xC3\xBC" "fen Sie den Datentr\xC3\xA4ger oder kontaktieren Sie unsere Hotline!") +
         kCrLf + kCrLf + "[" + ArchiveErrorText(level) + "]";
}

std::string AccessText(const std::string& reasons) {
  return std::string("Die besitzen nicht gen\xC3\xBCgend Zugriffsrechte auf diesem Computer, um eine erfolgreiche "
                     "Programminstallation ausf\xC3\xBChren zu k\xC3\xB6nnen!") +
         kCrLf + kCrLf +
         "Entweder melden Sie sich als neuer Benutzer mit allen Rechten erneut am System an oder kontaktieren Sie "
         "Ihren Administrator!" + kCrLf + kCrLf + reasons;
}

}  // namespace

// Joins with single spaces and no quoting, so {"a", "b c"} gives "a b c". A leading empty argument
// adds no separator, because the space depends on `line` being non-empty.
std::string JoinCommandLine(const std::vector<std::string>& args) {
  std::string line;
  for (const auto& a : args) line += (line.empty() ? "" : " ") + a;
  return line;
}

// An unset or empty APPDATA is set in the environment (overwriting), so later getenv calls and
// child processes see the same folder.
std::string EnsureAppData() {
  const char* set = std::getenv("APPDATA");
  if (set && *set) return set;
  setenv("APPDATA", kDefaultAppData, 1);
  return kDefaultAppData;
}

// DoEvents right after ShowSplash lets the splash paint before the archive is read. An archive
// that cannot be opened is reported like a bad signature.
bool ReadArchiveHeader(StartupUi& ui) {
  SetupState& s = State();
  ui.ShowSplash();
  win::DoEvents();

  auto file = ArchiveFile::Open(winfs::Resolve(s.ArchivePath));
  SetupArchive archive;
  if (file) archive = ReadSetupArchive(*file);
  else archive.error = ArchiveError::Signature;
  if (archive.error != ArchiveError::None) {
    ui.CloseSplash();
    ui.Warn(DamagedText(archive.error), "Abbruch");
    return false;
  }
  s.profile = std::move(archive.profile);
  SetupProfile& p = s.profile;
  if (p.title.empty()) p.title = "ZQB Programm-Setup";

  s.PackedDirectory = std::move(archive.packedDirectory);

  // A pictureSize below 1 means there is no background. Otherwise the picture goes to a temporary
  // file only for the time ShowBackground needs it.
  if (p.pictureSize < 1) {
    ui.CloseSplash();
  } else {
    const std::string picture = NewTempFileName();
    winfs::WriteFileBytes(picture, std::string_view(reinterpret_cast<const char*>(p.picture.data()), p.picture.size()));
    const bool loaded = ui.ShowBackground(picture);
    winfs::Kill(picture);
    if (!loaded) {
      // A picture that did not load is dropped: its size becomes 0, while the array keeps the one
      // element that the record arrays always hold.
      p.pictureSize = 0;
      p.picture.assign(1, 0);
    }
    ui.ShowSplash();
    win::DoEvents();
    win::Sleep(1000);
    ui.CloseSplash();
    win::DoEvents();
    win::Sleep(1000);
  }
  win::DoEvents();
  return true;
}

namespace {

// What the start made for its checks, while it holds nothing: the system
// folder and the one above it, and the registry store.
void RemoveStartTraces() {
  // Splits at the first backslash: for "C:\A\B" the drive is "C:\" and below is "A\B". "A\B" is
  // tried first, then "A", so the parent can only go once its child has. A bare "C:\" has nothing
  // below it and is left alone.
  const std::string system = QuerySystemDir();
  const size_t cut = system.find('\\');
  if (cut != std::string::npos && cut + 1 < system.size()) {
    const std::string drive = system.substr(0, cut + 1), below = system.substr(cut + 1);
    const size_t up = below.rfind('\\');
    winfs::RemoveEmptyFolderBeneath(winfs::ResolveBeneath(drive, below));
    if (up != std::string::npos) winfs::RemoveEmptyFolderBeneath(winfs::ResolveBeneath(drive, below.substr(0, up)));
  }
  winreg::RemoveStoreBackup();
}

}  // namespace

void BeginInstall() {
  SetupState& s = State();
  const SetupProfile& p = s.profile;
  // Folder failures matter only when a manifest is wanted. Then the install stops before
  // InstallBegan is set, and ManifestError gets errno, or EIO when errno is 0. Without a manifest
  // they are ignored.
  const bool manifest = p.uninstallInfo == 1 && IsPlainSetupId(p.setupID);
  // Each folder beneath the user base made without following a link. An
  // install that could not be removed again (no folder for its manifest)
  // writes nothing; the install page says why.
  for (const std::string& folder : {EnsureAppData(), s.InstallerDataDir, s.ManifestDir})
    if (!winfs::MakeFoldersBeneath(winfs::ResolveChosen(folder)) && manifest) {
      s.ManifestError = errno ? errno : EIO;
      return;
    }
  // Set before anything is written, so RunInstaller no longer removes the folders once files may
  // lie in them.
  s.InstallBegan = true;
  EnsureRuntimeLibrary();
  ExtractHelperFiles();
  if (manifest) {
    if (auto manifest = UninstallManifestPath(s.ManifestDir, p.setupID)) {
      // An earlier install's records tell what the person changed since.
      if (auto earlier = ReadUninstallManifest(*manifest)) s.Previous = std::move(earlier->records);
      RecordHelperFiles();
      // Removable from its first file on, whatever ends the setup.
      if (WriteUninstallManifest(*manifest, s.PackedDirectory, TimeSeededRandom(), s.Installed)) {
        // ManifestPath stays empty unless the write succeeded.
        s.ManifestPath = *manifest;
        MarkUnfinished(*manifest);
      }
    }
  }
}

namespace {

// Returns 1 for each refusal; otherwise the ExitCode the pages leave in the state.
int Start(const std::string& commandLine, StartupUi& ui, const std::function<void()>& pages) {
  SetupState& s = State();
  if (text::Trim(commandLine).empty()) {
    s.ArchivePath = InstallerProgram();
  } else {
    s.ArchivePath = text::Replace(commandLine, "\"", "");
    // Quotes are stripped from the whole line. A missing file counts as length 0 (value_or), so it
    // is refused like a file under 10 bytes.
    if (winfs::FileLen(s.ArchivePath).value_or(0) < 10) {
      ui.Warn("Entweder ist dieses Archiv besch\xC3\xA4" "digt oder der Dateiverweis ist ung\xC3\xBCltig!", "Abbruch");
      return 1;
    }
  }
  if (!ui.Intro()) return 1;

  s.CreateGroupLinks = s.CreateDesktopLinks = s.CreateQuickLaunchLinks = 1;
  s.InstallerDataDir = AddBackslash(EnsureAppData()) + "KEVOR Installer";
  s.ManifestDir = AddBackslash(s.InstallerDataDir) + "Projects";
  for (const UnfinishedInstall& u : UnfinishedInstalls(s.ManifestDir)) ui.OfferRemoval(u);

  std::string reasons;
  // Each reason names the place on this machine that cannot be written, and
  // why, where that can be told.
  const bool base = !winfs::UserBase().empty();
  const auto because = [](const std::filesystem::path& folder) {
    const std::string cause = PlaceCause(folder);
    return cause.empty() ? std::string(" (schreibgesch\xC3\xBCtzt, voll oder nicht vorhanden).") : ": " + cause;
  };
  if (!CanWriteSystemDir()) {
    struct stat st {};
    // errno is read only after StatBeneath has failed. ELOOP or ENOTDIR means a link or a file
    // stands where a folder should be.
    const bool link = base && !winfs::StatBeneath(winfs::ResolveChosen(QuerySystemDir()), &st) &&
                      (errno == ELOOP || errno == ENOTDIR);
    reasons = "Eingeschr\xC3\xA4nkter Zugriff auf das Systemverzeichnis: in " +
              (base ? winfs::ShownPath(QuerySystemDir()) : winfs::WantedUserBase().string()) +
              " kann nicht geschrieben werden" +
              (link ? ": im Pfad liegt eine Verkn\xC3\xBCpfung (ein symbolischer Link) oder eine Datei, wo ein Ordner "
                      "sein sollte. Das Setup folgt ihr nicht."
                    : because(base ? winfs::Resolve(QuerySystemDir()) : winfs::WantedUserBase()));
  }
  if (!CanWriteRegistry()) {
    if (!reasons.empty()) reasons += kCrLf;
    // The store lies in the settings folder, which is had only with the user base.
    const std::filesystem::path store = winreg::StoreFile();
    // The folder named: the wanted user base without a base, the wanted settings folder without
    // one, otherwise the store's own folder.
    const std::filesystem::path folder = !base                          ? winfs::WantedUserBase()
                                         : winfs::ConfigFolder().empty() ? winfs::WantedConfigFolder()
                                                                         : store.parent_path();
    reasons += "Systemkomponenten k\xC3\xB6nnen in Registry nicht angemeldet werden. Der Zugriff auf die "
               "Systemregistrierung ist eingeschr\xC3\xA4nkt oder gesperrt: " +
               (store.empty() ? folder.string() : store.string()) + " kann nicht geschrieben werden" +
               because(folder);
  }
  // All reasons go into one warning, and the setup ends before the archive is read.
  if (!reasons.empty()) {
    ui.Warn(AccessText(reasons), "Abruch des Setups");
    return 1;
  }

  if (!ReadArchiveHeader(ui)) return 1;
  // The default maker is set only after the header has been read, since ReadArchiveHeader replaces
  // the whole profile.
  if (s.profile.maker.empty()) s.profile.maker = "ZQB";
  pages();
  return s.ExitCode;
}

}  // namespace

namespace {

// The folders in the home folder that hold the user base, its drive C: and
// the settings, which are not there yet: a start that ends before the
// install removes them again (each only while empty). None for a base of
// the caller's choice or a test run.
std::vector<std::filesystem::path> MissingHomeFolders() {
  // Empty when HOME is unset or not absolute, when KV_USER_BASE is set, or when KV_TEST is "1".
  // Only ENOENT counts as missing; other lstat errors leave a folder off the list.
  const char* home = std::getenv("HOME");
  const char* test = std::getenv("KV_TEST");
  if (!home || *home != '/' || std::getenv("KV_USER_BASE") || (test && std::string_view(test) == "1")) return {};
  const std::filesystem::path data = winfs::XdgFolder("XDG_DATA_HOME", ".local/share");
  const std::filesystem::path config = winfs::XdgFolder("XDG_CONFIG_HOME", ".config");
  const std::filesystem::path cache = winfs::XdgFolder("XDG_CACHE_HOME", ".cache");
  std::vector<std::filesystem::path> missing;
  // Listed deepest first within each chain, so removing them in order empties children before
  // parents.
  for (const auto& f : {data / "kevor3d" / "c", data / "kevor3d", data, data.parent_path(), config / "kevor3d", config,
                        cache / "kevor3d", cache}) {
    struct stat st {};
    if (::lstat(f.c_str(), &st) != 0 && errno == ENOENT) missing.push_back(f);
  }
  return missing;  // the deepest of each chain first
}

}  // namespace

int RunInstaller(const std::string& commandLine, StartupUi& ui, const std::function<void()>& pages) {
  // Taken before Start, so only folders that this run itself creates end up on the list.
  const auto missing = MissingHomeFolders();
  const int rc = Start(commandLine, ui, pages);
  ReleaseMarkers();
  // Cleanup only without a begun install: the pages' folders, the start's traces and the noted
  // home folders.
  if (!State().InstallBegan) {
    for (const std::string& folder : State().MadeFolders)
      winfs::RemoveEmptyFolderBeneath(winfs::ResolveChosen(folder));  // only while empty
    RemoveStartTraces();
    // rmdir fails on a folder that is not empty, so anything placed there meanwhile stays.
    for (const auto& folder : missing) ::rmdir(folder.c_str());  // only while empty
  }
  return rc;
}

}  // namespace pkstub
