#include "controls/project/CatalogueFetch.h"

#include "controls/services/Mod_Global.h"
#include "platform/fs/Files.h"

namespace kevor {

bool FetchCatalogueFile(automation::Dispatch& http, const std::string& url, const std::string& file,
                        const std::string& staging) {
  using automation::Variant;
  const std::string part = Mod_Global::AddBackslash(staging) + Mod_Global::PathFileName(file) + ".~dl";
  winfs::Kill(part);
  http.put("LocalFileName", Variant(part));
  http.put("RemoteFileName", Variant(url));
  const int32_t received = http.call("LoadRemoteFile").toI4();
  const bool complete = received > 0 && http.get("LastBytesReceived").toI4() >= http.get("LastBytesToLoad").toI4();
  bool placed = false;
  if (complete && winfs::FileLen(part).value_or(0) >= 100) {
    Mod_Global::CreateDirTree(Mod_Global::PathFolder(file));
    // A rename replaces the placeholder at once; across file systems the copy
    // goes through a temporary file beside it.
    placed = winfs::Rename(part, file) || winfs::FileCopy(part, file);
  }
  winfs::Kill(part);
  return placed;
}

}  // namespace kevor
