#include "controls/project/CatalogueFetch.h"

#include <sys/stat.h>

#include <cerrno>

#include "controls/services/DownloadControl.h"
#include "controls/services/Mod_Global.h"
#include "platform/forms/Extender.h"

namespace kevor {

namespace {

// Cancels the transfer of `http` as soon as it announces or receives more
// than `maxBytes`; for as long as it lives.
class SizeGuard {
 public:
  SizeGuard(automation::Dispatch& http, int64_t maxBytes) {
    source_ = &http;
    if (auto* ext = dynamic_cast<forms::Extender*>(&http)) source_ = ext->Object().get();
    if (!source_) return;
    cookie_ = source_->advise([this, maxBytes](int n, std::vector<automation::Variant>& a) {
      if (n != DownloadControl::evOnDownloadProgress || a.size() < 2) return;
      const int64_t announced = a[0].toI4(), received = a[1].toI4();
      if ((announced > maxBytes || received > maxBytes) && !cancelled_) {
        cancelled_ = true;
        source_->call("Cancel");
      }
    });
  }
  ~SizeGuard() {
    if (source_ && cookie_) source_->unadvise(cookie_);
  }
  SizeGuard(const SizeGuard&) = delete;
  SizeGuard& operator=(const SizeGuard&) = delete;

 private:
  automation::Dispatch* source_ = nullptr;
  int cookie_ = 0;
  bool cancelled_ = false;
};

}  // namespace

namespace {

// The target's folder and its missing parents, beneath the target's root.
bool MakeTargetFolders(const winfs::Beneath& target) {
  if (target.parts.size() < 2) return true;
  winfs::Beneath folder = target;
  folder.parts.pop_back();
  return winfs::MakeFoldersBeneath(folder);
}

// The complete download in place of the target: renamed when both lie on one
// file system, else written beside it and renamed.
bool TakeOver(const winfs::Beneath& part, const winfs::Beneath& target) {
  if (!MakeTargetFolders(target)) return false;
  if (winfs::RenameBeneath(part, target)) return true;
  if (errno != EXDEV) return false;
  const auto bytes = winfs::ReadBeneath(part);
  return bytes && winfs::WriteBeneath(target, *bytes);
}

}  // namespace

CatalogueFetchResult FetchCatalogueFile(automation::Dispatch& http, const std::string& url,
                                        const winfs::Beneath& target, const std::string& staging, int64_t minBytes,
                                        int64_t maxBytes) {
  using automation::Variant;
  CatalogueFetchResult out;
  if (!target.ok()) return out;
  const std::string partName = Mod_Global::AddBackslash(staging) + target.parts.back() + ".~dl";
  const winfs::Beneath part = winfs::ResolvePrivate(partName);
  if (!part.ok()) return out;
  winfs::RemoveBeneath(part);
  http.put("LocalFileName", Variant(partName));
  http.put("RemoteFileName", Variant(url));
  int32_t received = 0;
  {
    SizeGuard guard(http, maxBytes);
    received = http.call("LoadRemoteFile").toI4();
  }
  struct stat st {};
  const int64_t length = received > 0 && winfs::StatBeneath(part, &st) && S_ISREG(st.st_mode) ? st.st_size : 0;
  out.received = length;
  const bool complete = received > 0 && http.get("LastBytesReceived").toI4() >= http.get("LastBytesToLoad").toI4();
  if (complete && length >= minBytes && length <= maxBytes) out.taken = TakeOver(part, target);
  winfs::RemoveBeneath(part);
  return out;
}

bool FetchCatalogueFile(automation::Dispatch& http, const std::string& url, const winfs::Beneath& target,
                        const std::string& staging) {
  return FetchCatalogueFile(http, url, target, staging, 100, 0x7fffffff).taken;
}

}  // namespace kevor
