#include "controls/project/CatalogueFetch.h"

#include <algorithm>
#include <optional>

#include "controls/project/InflateCaps.h"
#include "controls/services/Mod_Global.h"
#include "platform/automation/Settings.h"
#include "platform/fs/Files.h"
#include "platform/pictures/PictureFiles.h"
#include "platform/text/Strings.h"

namespace kevor {

namespace {

// Gives the download control the size the caller accepts and a deadline
// sized to it (small files: a few minutes; others: the setting), for as long
// as it lives; a control without these members downloads as it is.
class Limits {
 public:
  Limits(automation::Dispatch& http, int64_t maxBytes) : http_(http) {
    const int32_t cap = static_cast<int32_t>(std::clamp<int64_t>(maxBytes, 1, INT32_MAX));
    const int32_t minutes = maxBytes <= kSmallFile ? kSmallFileMinutes : 0;
    automation::CarryOn([&] {
      saved_ = {http_.get("MaxBytes").toI4(), http_.get("Deadline").toI4()};
      http_.put("MaxBytes", automation::Variant(cap));
      http_.put("Deadline", automation::Variant(minutes));
    });
  }
  ~Limits() {
    if (!saved_) return;
    automation::CarryOn([&] {
      http_.put("MaxBytes", automation::Variant(saved_->first));
      http_.put("Deadline", automation::Variant(saved_->second));
    });
  }
  Limits(const Limits&) = delete;
  Limits& operator=(const Limits&) = delete;

 private:
  static constexpr int64_t kSmallFile = 4 << 20;
  static constexpr int32_t kSmallFileMinutes = 2;
  automation::Dispatch& http_;
  std::optional<std::pair<int32_t, int32_t>> saved_;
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
    Limits limits(http, maxBytes);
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
  return FetchCatalogueFile(http, url, file, staging, 100, LargestCatalogueFile(file)).taken;
}

int64_t LargestCatalogueFile(const std::string& file) {
  if (text::UCase(file).ends_with(".DMO"))
    return static_cast<int64_t>(std::min<uint64_t>(LargestCompressedFile(ObjectInflateCap()), INT32_MAX));
  return static_cast<int64_t>(pictures::kMaxPictureFile);
}

}  // namespace kevor
