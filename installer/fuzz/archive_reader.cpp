// Archive reader and install engine on hostile bytes. The first byte chooses
// what the rest is: even, a whole archive file; odd, an inflated directory,
// which is wrapped into an archive whose data area is the directory itself,
// so that member positions land on real bytes. A sound archive is then
// installed into a private root that is emptied after each run.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "installer/setup/InstallEngine.h"
#include "installer/setup/MemoryZlib.h"
#include "installer/setup/SetupArchive.h"
#include "common/setup_archive/SetupDirectory.h"
#include "installer/setup/SetupState.h"
#include "platform/fs/Folders.h"
#include "platform/fs/Paths.h"
#include "platform/registry/Registry.h"
#include "platform/win/Clock.h"

namespace {

using namespace pkstub;

std::vector<uint8_t> WrapDirectory(std::span<const uint8_t> directory) {
  std::vector<uint8_t> out(directory.begin(), directory.end());
  const std::vector<uint8_t> packed = Deflate(directory, 1);
  ArchiveTrailer t;
  t.dataSize = static_cast<int32_t>(out.size());
  t.directoryPos = static_cast<int32_t>(out.size() + 1);
  t.directorySize = static_cast<int32_t>(packed.size());
  out.insert(out.end(), packed.begin(), packed.end());
  t.AppendTo(out);
  return out;
}

// Answers every error dialog with "collect", so nothing waits for a person.
struct CollectingPage : InstallPage {
  int32_t AskError(const std::string&) override { return kErrorCollect; }
};

// A private root for the whole run: its own user base, registry store and
// virtual clock (the engine's pauses take no time).
struct Root {
  Root() {
    win::UseVirtualClock();
    setenv("APPDATA", "C:\\AppData", 1);
    store = base.path() / "registry";
    winreg::SetStoreFile(store);
  }
  void Empty() {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(base.path(), ec))
      std::filesystem::remove_all(e.path(), ec);
    winreg::SetStoreFile(store);
  }
  winfs::ScopedUserBase base;
  std::filesystem::path store;
};

void Install(const SetupArchive& a, const std::string& archivePath) {
  static Root root;
  ResetState();
  SetupState& s = State();
  s.ArchivePath = archivePath;
  s.InstallDir = "C:\\KEVOR";
  s.InstallerDataDir = "C:\\AppData\\KEVOR Installer";
  s.ManifestDir = s.InstallerDataDir + "\\Projects";
  s.profile = a.profile;
  CollectingPage page;
  InstallFiles(page);
  root.Empty();
}

void ReadEverything(std::span<const uint8_t> bytes) {
  static const int fd = memfd_create("archive", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, 0) != 0) return;
  if (pwrite(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) return;
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  auto file = ArchiveFile::Open(path);
  if (!file) return;
  const SetupArchive a = ReadSetupArchive(*file);
  if (a.error != ArchiveError::None) return;
  Install(a, path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::span<const uint8_t> rest(data + 1, size - 1);
  if (data[0] & 1) {
    SetupProfile p;
    LoadSetupProfile(rest, p);
    ReadEverything(WrapDirectory(rest));
  } else {
    ReadEverything(rest);
  }
  return 0;
}
