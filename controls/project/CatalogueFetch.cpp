#include "controls/project/CatalogueFetch.h"

#include "controls/services/DownloadControl.h"
#include "controls/services/Mod_Global.h"
#include "platform/forms/Extender.h"
#include "platform/fs/Files.h"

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

CatalogueFetchResult FetchCatalogueFile(automation::Dispatch& http, const std::string& url, const std::string& file,
                                        const std::string& staging, int64_t minBytes, int64_t maxBytes) {
  using automation::Variant;
  CatalogueFetchResult out;
  const std::string part = Mod_Global::AddBackslash(staging) + Mod_Global::PathFileName(file) + ".~dl";
  winfs::Kill(part);
  http.put("LocalFileName", Variant(part));
  http.put("RemoteFileName", Variant(url));
  int32_t received = 0;
  {
    SizeGuard guard(http, maxBytes);
    received = http.call("LoadRemoteFile").toI4();
  }
  const int64_t length = received > 0 ? winfs::FileLen(part).value_or(0) : 0;
  out.received = length;
  const bool complete = received > 0 && http.get("LastBytesReceived").toI4() >= http.get("LastBytesToLoad").toI4();
  if (complete && length >= minBytes && length <= maxBytes) {
    Mod_Global::CreateDirTree(Mod_Global::PathFolder(file));
    // A rename replaces the target at once; across file systems the copy goes
    // through a temporary file beside it.
    out.taken = winfs::Rename(part, file) || winfs::FileCopy(part, file);
  }
  winfs::Kill(part);
  return out;
}

bool FetchCatalogueFile(automation::Dispatch& http, const std::string& url, const std::string& file,
                        const std::string& staging) {
  return FetchCatalogueFile(http, url, file, staging, 100, 0x7fffffff).taken;
}

}  // namespace kevor
