// The catalogue update: walks the content server's listing pages of one
// catalogue tree breadth first, makes the folders the local tree lacks and
// fetches the thumbnails that are missing or too short. Names from a listing
// are taken only when they are names of this system's files; links already
// visited are not followed again; folders, files, bytes and the depth of one
// update are capped; thumbnails are kept only when they decode as small
// pictures. A folder the update made that is left empty because its listing
// or what lay below it was not had (cut off, failed, or the update was
// stopped) is removed again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "controls/project/CatalogueFetch.h"
#include "controls/services/DownloadControl.h"
#include "platform/pictures/Image.h"

namespace kevor {

// Caps of one update (settings).
struct CatalogueUpdateCaps {
  int32_t folders = 2000;                  // folders taken into the walk
  int32_t files = 20000;                   // thumbnails fetched
  int64_t bytes = 256ll * 1024 * 1024;     // bytes fetched, listing pages included
  int64_t fileBytes = 4ll * 1024 * 1024;   // one listing page or thumbnail
  int32_t depth = 6;                       // folder levels below the tree's root
  int32_t seconds = 30 * 60;               // the whole update (the control stops it then)
};
CatalogueUpdateCaps GetCatalogueUpdateCaps();
void SetCatalogueUpdateCaps(const CatalogueUpdateCaps& caps);

// A thumbnail of fewer bytes is fetched again.
inline constexpr int64_t kThumbnailMinBytes = 10;
// Thumbnails are small pictures: larger ones are not taken, nor decoded.
inline constexpr pictures::DecodeLimits kThumbnailLimits{4096, uint64_t{4096} * 4096};
// A name from a listing has at most this many bytes, and a local path made
// from listings stays below the Windows path limit.
inline constexpr size_t kMaxListingName = 100;
inline constexpr size_t kMaxCataloguePath = 259;

struct CatalogueUpdateCounts {
  int32_t folders = 0;     // found
  int32_t newFolders = 0;  // did not exist locally when found
  int32_t updated = 0;     // thumbnails fetched
  int32_t errors = 0;      // thumbnails that could not be fetched
  // Why the tree's own listing could not be had (NotOnline).
  DownloadControl::Failure failure = DownloadControl::Failure::None;
};

// Stopped: the person stopped the update or its time ran out (Stopped() of
// the host); the counts tell what it kept.
enum class CatalogueUpdateResult { Done, NotOnline, NoDatabase, Stopped };

// What the walk needs of its host: downloads and status texts.
class CatalogueUpdateIO {
 public:
  virtual ~CatalogueUpdateIO() = default;
  // Downloads `url` into `target` (see FetchCatalogueFile) so that it is
  // replaced only by a complete body of minBytes..maxBytes bytes (by
  // `takeOver` when given).
  virtual CatalogueFetchResult Fetch(const std::string& url, const winfs::Beneath& target, int64_t minBytes,
                                     int64_t maxBytes, const CatalogueTakeOver& takeOver = {}) = 0;
  // The person stopped the update, or its time is up: nothing more is requested.
  virtual bool Stopped() const { return false; }
  virtual void ReadingFolder(const std::string& folderName) = 0;
  virtual void LoadingThumbnail(const std::string& folderName, const std::string& fileName) = 0;
};

// A name from a listing that may become a folder or file below the local
// tree: not empty, not "." or "..", no separator, colon, "#", "?" or control
// character. `link` is the entry's link as the page holds it: one that
// starts with "/" leads out of the listing.
bool IsPlainListingName(std::string_view name, std::string_view link = {});
// The local name of a listing entry (as the listing parser gave it): escapes
// left in it decoded, their bytes read as UTF-8 when the listing is UTF-8,
// else as the ANSI code page. Nothing unless the result is a name of this
// system's files: not hidden ("." or "~" first), no reserved device name,
// none of \ / : * ? " < > | % or control characters, no blank or "." at the
// end, nothing undecodable, at most kMaxListingName bytes.
std::optional<std::string> LocalListingName(std::string_view name, bool utf8);

// Updates the tree at `treeUrl` (no trailing slash needed) into the local
// folder `localRoot` (Windows-style), through the listing page file `pageFile`
// (on a private drive). Folders and files are made only beneath `localRoot`,
// never through a link.
CatalogueUpdateResult UpdateCatalogueTree(CatalogueUpdateIO& io, const std::string& treeUrl,
                                          const std::string& localRoot, const std::string& pageFile,
                                          const CatalogueUpdateCaps& caps, CatalogueUpdateCounts& counts);

}  // namespace kevor
