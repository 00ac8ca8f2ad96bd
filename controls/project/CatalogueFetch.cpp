#include "controls/project/CatalogueFetch.h"

#include <algorithm>

#include "controls/project/InflateCaps.h"
#include "controls/services/DownloadLimits.h"
#include "controls/services/Mod_Global.h"
#include "platform/fs/Files.h"
#include "platform/pictures/PictureFiles.h"
#include "platform/text/Strings.h"

namespace kevor {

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
    DownloadLimits limits(http, maxBytes);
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
