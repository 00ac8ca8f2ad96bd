/*
 * Keeps, per manifest, a locked marker file beside it and finds the markers no process holds any
 * more. MarkUnfinished creates and flock-locks the marker and keeps its descriptor in a
 * process-wide map; MarkFinished deletes the marker and closes the descriptor, while
 * ReleaseMarkers only closes. UnfinishedInstalls scans the folder and tries the same non-blocking
 * lock, so only a marker it can lock counts as left over.
 */
#include "installer/setup/UnfinishedInstall.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "common/setup_archive/SetupDirectory.h"
#include "common/setup_archive/SetupRecords.h"
#include "installer/setup/SetupArchive.h"
#include "common/setup_archive/TextUtilities.h"
#include "installer/setup/UninstallManifest.h"
#include "platform/fs/Beneath.h"
#include "platform/fs/Paths.h"

namespace pkstub {

namespace {

// The markers this process holds, by manifest.
std::map<std::string, int>& Held() {
  // Each descriptor stays open as long as its lock must hold; closing it releases the flock.
  static std::map<std::string, int> held;
  return held;
}

// The marker opened and locked; -1 when it cannot be, or another holds it.
int OpenLocked(const std::string& manifest, bool create) {
  const int fd = winfs::OpenBeneath(winfs::ResolveChosen(manifest + kUnfinishedSuffix),
                                    create ? O_RDWR | O_CREAT : O_RDWR, 0600);
  if (fd < 0) return -1;
  // LOCK_NB makes a marker locked by a running setup fail at once instead of blocking the start.
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
  ::close(fd);
  return -1;
}

}  // namespace

bool MarkUnfinished(const std::string& manifest) {
  // A second call for the same manifest keeps the lock already held; a second open would get its
  // own open file description, whose exclusive flock would then fail against ours.
  if (Held().count(manifest)) return true;
  const int fd = OpenLocked(manifest, true);
  if (fd < 0) return false;
  Held()[manifest] = fd;
  return true;
}

void MarkFinished(const std::string& manifest) {
  if (manifest.empty()) return;
  // The marker is removed while this process still holds its lock, and only then is the descriptor
  // closed.
  winfs::RemoveBeneath(winfs::ResolveChosen(manifest + kUnfinishedSuffix));
  if (auto it = Held().find(manifest); it != Held().end()) {
    ::close(it->second);
    Held().erase(it);
  }
}

void ReleaseMarkers() {
  for (const auto& [manifest, fd] : Held()) ::close(fd);
  Held().clear();
}

std::vector<UnfinishedInstall> UnfinishedInstalls(const std::string& manifestDir) {
  std::vector<UnfinishedInstall> found;
  std::error_code ec;
  const std::string suffix = kUnfinishedSuffix;
  for (std::filesystem::directory_iterator it(winfs::Resolve(manifestDir), ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // The name must be longer than the suffix, so a bare ".UNFINISHED" is skipped.
    if (name.size() <= suffix.size() || !name.ends_with(suffix)) continue;
    const std::string manifest = AddBackslash(manifestDir) + name.substr(0, name.size() - suffix.size());
    // A marker this process holds belongs to its own current install and is never offered.
    if (Held().count(manifest)) continue;
    const int fd = OpenLocked(manifest, false);
    if (fd < 0) continue;  // a running setup's, or no plain file
    auto read = ReadUninstallManifest(manifest);
    SetupProfile profile;
    // A marker whose manifest cannot be read is removed; one whose manifest reads but does not
    // inflate or load is kept and skipped.
    if (!read) winfs::RemoveBeneath(winfs::ResolveChosen(manifest + kUnfinishedSuffix));
    else if (auto directory = InflateManifestDirectory(std::move(read->packedDirectory));
             directory && LoadSetupProfile(*directory, profile))
      found.push_back({manifest, profile.title.empty() ? "ZQB Programm-Setup" : profile.title});
    ::close(fd);
  }
  return found;
}

}  // namespace pkstub
