#include "controls/project/CatalogueFetch.h"

#include "controls/services/Mod_Global.h"
#include "platform/fs/Files.h"

namespace kevor {

bool FetchCatalogueFile(automation::Dispatch& http, const std::string& url, const std::string& file) {
  using automation::Variant;
  Mod_Global::CreateDirTree(Mod_Global::PathFolder(file));
  const std::string part = file + ".~dl";
  winfs::Kill(part);
  http.put("LocalFileName", Variant(part));
  http.put("RemoteFileName", Variant(url));
  const int32_t received = http.call("LoadRemoteFile").toI4();
  const bool complete = received > 0 && http.get("LastBytesReceived").toI4() >= http.get("LastBytesToLoad").toI4();
  if (complete && winfs::FileLen(part).value_or(0) >= 100) {
    winfs::Kill(file);
    if (winfs::Rename(part, file)) return true;
  }
  winfs::Kill(part);
  return false;
}

}  // namespace kevor
