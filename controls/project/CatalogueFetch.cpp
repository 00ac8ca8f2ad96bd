/*
 * Fetches one catalogue file through an automation HTTP object. The data goes into a private
 * staging file named from the target with ".~dl" added, and is moved into the target only when it
 * is complete and of an allowed size. The main FetchCatalogueFile sets the file names, runs
 * LoadRemoteFile while a DownloadLimits object is in scope, measures the staged file, and checks
 * that the received byte count reached the count to load. The staged file is removed before and
 * after the transfer. The short overload asks for at least 100 bytes and takes its upper limit
 * from LargestCatalogueFile.
 */
#include "controls/project/CatalogueFetch.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "controls/project/InflateCaps.h"
#include "controls/services/DownloadLimits.h"
#include "controls/services/Mod_Global.h"
#include "platform/pictures/PictureFiles.h"
#include "platform/text/Strings.h"

namespace kevor {

namespace {

// The target's folder and its missing parents, beneath the target's root.
bool MakeTargetFolders(const winfs::Beneath& target) {
  // A target with fewer than two parts lies directly in its root, so there is no folder to create.
  if (target.parts.size() < 2) return true;
  winfs::Beneath folder = target;
  folder.parts.pop_back();
  return winfs::MakeFoldersBeneath(folder);
}

// The complete download in place of the target: renamed when both lie on one
// file system, else written beside it and renamed.
bool TakeOver(const winfs::Beneath& part, const winfs::Beneath& target) {
  if (!MakeTargetFolders(target)) return false;
  // A rename failure is read through errno; only a cross-device error (EXDEV) falls back to
  // copying, and any other failure is final.
  if (winfs::RenameBeneath(part, target)) return true;
  if (errno != EXDEV) return false;
  // The copy reads the whole staged file into memory and writes it to the target; the caller
  // removes the staged file afterwards.
  const auto bytes = winfs::ReadBeneath(part);
  return bytes && winfs::WriteBeneath(target, *bytes);
}

}  // namespace

CatalogueFetchResult FetchCatalogueFile(automation::Dispatch& http, const std::string& url,
                                        const winfs::Beneath& target, const std::string& staging, int64_t minBytes,
                                        int64_t maxBytes, const CatalogueTakeOver& takeOver) {
  using automation::Variant;
  CatalogueFetchResult out;
  if (!target.ok()) return out;
  // The staged name is the staging folder, the target's file name and ".~dl".
  const std::string partName = Mod_Global::AddBackslash(staging) + target.parts.back() + ".~dl";
  const winfs::Beneath part = winfs::ResolvePrivate(partName);
  if (!part.ok()) return out;
  // A leftover staged file from an earlier run is removed first, so it cannot be measured as this
  // download.
  winfs::RemoveBeneath(part);
  http.put("LocalFileName", Variant(partName));
  http.put("RemoteFileName", Variant(url));
  int32_t received = 0;
  {
    // The limits apply only inside this block and end before the results are read.
    DownloadLimits limits(http, maxBytes);
    received = http.call("LoadRemoteFile").toI4();
  }
  struct stat st {};
  // The length counts only when the load reported bytes and the staged file is a regular file;
  // otherwise it is 0.
  const int64_t length = received > 0 && winfs::StatBeneath(part, &st) && S_ISREG(st.st_mode) ? st.st_size : 0;
  out.received = length;
  out.failure = LastDownloadFailure(http);
  // The transfer counts as complete when the received byte count is at least the count to load.
  const bool complete = received > 0 && http.get("LastBytesReceived").toI4() >= http.get("LastBytesToLoad").toI4();
  if (complete && length >= minBytes && length <= maxBytes)
    out.taken = takeOver ? takeOver(part) : TakeOver(part, target);
  // The staged file is removed in every case, whether it was taken over or not.
  winfs::RemoveBeneath(part);
  return out;
}

bool FetchCatalogueFile(automation::Dispatch& http, const std::string& url, const winfs::Beneath& target,
                        const std::string& staging) {
  if (!target.ok()) return false;
  return FetchCatalogueFile(http, url, target, staging, 100, LargestCatalogueFile(target.parts.back())).taken;
}

int64_t LargestCatalogueFile(const std::string& file) {
  // ".DMO" is matched without regard to case and is limited by the compressed-size cap, held at
  // INT32_MAX; any other file is limited by the largest picture file.
  if (text::UCase(file).ends_with(".DMO"))
    return static_cast<int64_t>(std::min<uint64_t>(LargestCompressedFile(ObjectInflateCap()), INT32_MAX));
  return static_cast<int64_t>(pictures::kMaxPictureFile);
}

}  // namespace kevor
