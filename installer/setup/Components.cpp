/*
 * Places and registers the installer's helper libraries and creates shortcut files. The helper
 * bytes carried in the program are stored by SetHelperResources in a function-local static.
 * ExtractHelperFiles and RegisterComponent write the setup kit into the system folder when it is
 * missing and call named functions in it, loaded through a /proc/self/fd path. RecordHelperFiles
 * adds a helper found in place to the installed list when its size and checksum match the carried
 * bytes or the previous record. CleanLinkName, LinkFilePath and CreateLinkFile build menu and
 * desktop shortcuts from cleaned names.
 */
#include "installer/setup/Components.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "common/desktop/ProjectAssociation.h"
#include "controls/services/Mod_Global.h"
#include "installer/setup/InstalledFiles.h"
#include "installer/setup/RuntimeLibrary.h"
#include "installer/setup/SetupState.h"
#include "installer/setup/SystemFolders.h"
#include "common/setup_archive/TextUtilities.h"
#include "platform/fs/Beneath.h"
#include "platform/fs/Files.h"
#include "platform/fs/Paths.h"
#include "platform/registry/Registry.h"
#include "platform/shell/Process.h"
#include "platform/shell/DesktopAssociation.h"
#include "platform/shell/Shortcuts.h"
#include "platform/text/Ansi.h"
#include "platform/text/Strings.h"
#include "platform/win/MessageLoop.h"

namespace pkstub {

namespace {

namespace stdfs = std::filesystem;

// As a function-local static it is built on first use, so SetHelperResources may run before any
// other code reads it.
HelperResources& Resources() {
  static HelperResources resources;
  return resources;
}


std::string_view Bytes(std::span<const uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// A helper file, made beneath the user base without following a link.
bool WriteResource(const std::string& path, std::span<const uint8_t> bytes) {
  // An empty resource writes nothing and counts as a failure, so no zero-length helper is placed.
  if (bytes.empty()) return false;
  return winfs::WriteBeneath(winfs::ResolveChosen(path), Bytes(bytes));
}

int64_t PlacedLength(const std::string& path) {
  struct stat st {};
  // Returns 0 both for a missing path and for anything that is not a regular file; either case
  // makes EnsureSetupKit write the file.
  return winfs::StatBeneath(winfs::ResolveChosen(path), &st) && S_ISREG(st.st_mode) ? st.st_size : 0;
}

void EnsureSetupKit() {
  const std::string kit = SystemHelperFile(kSetupKitFile);
  if (PlacedLength(kit) == 0) WriteResource(kit, Resources().setupKit);
}

using KitCall = int16_t (*)(const char*);

// A function of the setup kit in the system folder, bound by name; loaded
// through a handle opened without following links.
KitCall BindKit(const char* function) {
  // The kit is opened beneath the resolved base without following links and is then loaded through
  // /proc/self/fd, so dlopen maps the very file that was opened.
  const int fd = winfs::OpenBeneath(winfs::ResolveChosen(SystemHelperFile(kSetupKitFile)), O_RDONLY);
  if (fd < 0) return nullptr;
  struct stat st {};
  void* lib = nullptr;
  // An empty file is not loaded, and the descriptor is closed after dlopen, which keeps its own
  // mapping.
  if (::fstat(fd, &st) == 0 && st.st_size > 0)
    lib = ::dlopen(("/proc/self/fd/" + std::to_string(fd)).c_str(), RTLD_NOW | RTLD_LOCAL);
  ::close(fd);
  return lib ? reinterpret_cast<KitCall>(::dlsym(lib, function)) : nullptr;
}

int16_t CallKit(const char* function, std::string_view path) {
  KitCall call = BindKit(function);
  // A missing kit or function gives kRegisterUnreachable, the same status RegisterComponent
  // returns for an empty path.
  if (!call) return kRegisterUnreachable;
  return call(text::ToAnsi(path).c_str());
}

bool AllowedInLinkName(char32_t c) {
  const char32_t u = text::UCaseChar(c);
  if ((u >= U'A' && u <= U'Z') || (u >= U'0' && u <= U'9')) return true;
  return std::u32string_view(U" -_$&\u00C4\u00D6\u00DC\u00DF\u00A9\u00AE").find(u) != std::u32string_view::npos;
}

bool IsWebTarget(std::string_view target) {
  const std::string u = text::UCase(target);
  // Only the last four upper-cased characters are compared, so "page.html" matches through "HTML"
  // and "x.php3" through "PHP3".
  for (const char* end : {".HTM", "HTML", ".PHP", "PHP3", "PHP4", "PHP5", ".CGI"})
    if (u.size() >= 4 && u.compare(u.size() - 4, 4, end) == 0) return true;
  return u.rfind("HTTP://", 0) == 0;
}

// The program group's folder; ProgmanGroup is cleaned on the way.
std::string GroupFolder() {
  std::string& group = State().ProgmanGroup;
  // An empty group gets a default name, and the cleaned name is written back into ProgmanGroup, so
  // later callers see the same name.
  if (group.empty()) group = "ZQB Zelbrix";
  group = CleanLinkName(group);
  return winfs::ToWindows(winshell::ApplicationsFolder() / group);
}

std::string LinkFolder(int32_t kind) {
  if (kind == kLinkDesktop) return winfs::ToWindows(winshell::DesktopFolder());
  if (kind == kLinkGroup) return GroupFolder();
  return {};
}

}  // namespace

std::string SystemHelperFile(const char* name) { return AddBackslash(QuerySystemDir()) + name; }

void SetHelperResources(HelperResources resources) { Resources() = resources; }
const HelperResources& GetHelperResources() { return Resources(); }

void ExtractHelperFiles() {
  EnsureSetupKit();
  const std::string zlib = SystemHelperFile(kZlibControlFile);
  if (PlacedLength(zlib) != 0) return;
  // The control is written and registered only when it is absent; an existing file, whatever its
  // contents, is left as it is.
  if (WriteResource(zlib, Resources().zlibControl)) CallKit("DLLSelfRegister", zlib);
}

void RecordHelperFiles() {
  SetupState& s = State();
  const std::pair<const char*, std::span<const uint8_t>> helpers[] = {
      {kZlibControlFile, Resources().zlibControl},
      {kSetupKitFile, Resources().setupKit},
      {nullptr, Resources().runtimeLibrary},
  };
  for (const auto& [name, carried] : helpers) {
    // The runtime library has no name in the list, so its path is built from RuntimeLibraryName
    // instead.
    const std::string path = name ? SystemHelperFile(name) : AddBackslash(QuerySystemDir()) + RuntimeLibraryName;
    const auto found = RecordPlacedFile(path);
    if (!found) continue;
    const InstalledFile ours = RecordBytes(path, Bytes(carried));
    const InstalledFile* before = FindRecord(s.Previous, path);
    // A placed file is claimed as installed only when its size and checksum equal the carried
    // bytes (if any are carried) or the previous install's record of the same path.
    const bool same = (!carried.empty() && found->size == ours.size && found->checksum == ours.checksum) ||
                      (before && found->size == before->size && found->checksum == before->checksum);
    if (same) PutRecord(s.Installed, *found);
  }
}

int16_t RegisterComponent(std::string_view path) {
  if (path.empty()) return kRegisterUnreachable;
  EnsureSetupKit();
  // Only the last four characters decide, e.g. "a.tlb" gives ".TLB" and goes to RegisterTLB; any
  // ending other than .OCX, .DLL, .TLB or .EXE returns kRegisterOk without doing anything.
  const std::string ending = text::UCase(text::Right(path, 4));
  if (ending == ".OCX" || ending == ".DLL" || ending == ".TLB") {
    // The kit's rows reach the store in one write; a failed write fails the registration.
    winreg::ChangeBatch rows;
    int16_t status = CallKit(ending == ".TLB" ? "RegisterTLB" : "DLLSelfRegister", path);
    // An error status from the kit wins over a failed commit; only an otherwise successful call is
    // turned into kRegisterRegistry.
    if (rows.commit() != winreg::ERROR_SUCCESS && status == kRegisterOk) status = kRegisterRegistry;
    return status;
  }
  if (ending != ".EXE") return kRegisterOk;

  // The program is started with /REGSERVER and gets up to three seconds while messages are pumped;
  // the wait also ends when PumpOnce reports Starved.
  const auto pid = winshell::StartProcess(winfs::Resolve(path).string(), {"/REGSERVER"});
  const win::TimePoint deadline = win::Now() + std::chrono::seconds(3);
  while (win::Now() < deadline)
    if (win::PumpOnce(deadline) == win::Wake::Starved) break;
  if (pid) winshell::ProcessRunning(*pid);  // collects a process that has ended
  // Success here means only that the process could be started; its exit status is not read.
  return pid ? kRegisterOk : kRegisterUnreachable;
}

std::string CleanLinkName(std::string_view name) {
  std::u32string s = text::ToU32(name);
  for (auto& c : s)
    if (!AllowedInLinkName(c)) c = U' ';
  return text::FromU32(s);
}

std::string LinkFilePath(std::string_view name, int32_t kind) {
  const std::string folder = LinkFolder(kind);
  if (folder.empty()) return {};
  return AddBackslash(folder) + CleanLinkName(name) + winshell::kShortcutExtension;
}

bool CreateLinkFile(std::string_view target, std::string_view name, int32_t kind, std::string_view description,
                    std::string_view workingDir, std::string_view arguments) {
  if (target.empty()) return false;
  std::string linkName = name.empty() ? kevor::Mod_Global::PathFileName(target) : std::string(name);
  linkName = CleanLinkName(linkName);
  // Quick-launch and unknown kinds return success without creating anything.
  if (kind == kLinkQuickLaunch) return true;
  if (kind != kLinkGroup && kind != kLinkDesktop) return true;

  const std::string folder = LinkFolder(kind);
  if (kind == kLinkGroup) {
    // The menu's folders: none reached through a link.
    const auto apps = winshell::ApplicationsFolder();
    // Refuses a group folder that is reached through a link anywhere below the applications
    // folder's parent, and reports ELOOP through errno.
    if (!shellapi::LinkOnTheWay(apps.parent_path(), winfs::Resolve(folder)).empty()) {
      errno = ELOOP;
      return false;
    }
    kevor::Mod_Global::CreateDirTree(folder);
  }
  // The desktop folder is the user's: a user without one gets no link.
  if (!winfs::FolderExists(folder)) return false;
  const std::string file = AddBackslash(folder) + linkName + winshell::kShortcutExtension;

  winshell::ShellLink link;
  link.name = linkName;
  link.description = std::string(description);
  if (IsWebTarget(target)) {
    // A local page is opened through its path on this machine.
    const bool remote = text::UCase(text::Left(target, 7)) == "HTTP://";
    link.url = remote ? std::string(target) : "file://" + winfs::Resolve(target).string();
  } else {
    link.target = winfs::Resolve(target);
    link.icon = kevor::kProductIconName;
    if (!arguments.empty()) link.arguments.emplace_back(arguments);
    link.workingDirectory = winfs::Resolve(workingDir.empty() ? ParentFolderUpper(target) : std::string(workingDir));
  }
  // A failed save of a menu entry counts; one on the desktop still counts as done.
  return winshell::SaveShellLink(link, winfs::Resolve(file)) || kind != kLinkGroup;
}

}  // namespace pkstub
