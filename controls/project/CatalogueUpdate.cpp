#include "controls/project/CatalogueUpdate.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <set>
#include <vector>

#include "controls/services/CLS_WebSite.h"
#include "controls/services/Mod_Global.h"
#include "platform/fs/Beneath.h"
#include "platform/fs/Files.h"
#include "platform/fs/FolderCursor.h"
#include "platform/fs/Paths.h"
#include "platform/fs/ReplacingFile.h"
#include "platform/pictures/PictureFiles.h"
#include "platform/text/Ansi.h"
#include "platform/text/Strings.h"

namespace kevor {

namespace {

CatalogueUpdateCaps& Caps() {
  static CatalogueUpdateCaps caps;
  return caps;
}

struct Folder {
  std::string url;
  std::string relative;            // below the local root, Windows-style
  std::vector<std::string> parts;  // the same, part by part
  int32_t depth = 1;               // levels below the root
  int64_t parent = -1;             // index in the work list; -1 below the root
  std::string listing = {};        // what its listing holds (ListingKey); empty before it is read
  bool made = false;               // this update made it
  // Its listing, a folder or a thumbnail in it was not had (failed, refused,
  // left out by the caps, stopped, or removed), or its listing repeats a
  // folder it is in: made and empty at the end, it was made for nothing.
  bool lost = false;
};

// The local name of a listing entry below `parent` (relative, Windows-style).
std::string Below(const std::string& parent, const std::string& name) {
  return parent.empty() ? name : parent + "\\" + name;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsReservedDeviceName(std::string_view name) {
  const std::string base = text::UCase(name.substr(0, name.find('.')));
  static constexpr std::array<std::string_view, 4> kPlain{"CON", "PRN", "AUX", "NUL"};
  for (std::string_view r : kPlain)
    if (base == r) return true;
  return base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) && base[3] >= '1' && base[3] <= '9';
}

// The entries of a listing page, in order: equal for two folders when the
// server shows the same folder under both names.
std::string ListingKey(const CLS_WebSite& page) {
  std::string key;
  for (int32_t i = 1; i <= page.DirectoryCount; ++i) key += "D" + page.Directories(i) + '\n';
  for (int32_t i = 1; i <= page.PictureCount; ++i) key += "P" + page.Pictures(i) + '\n';
  return key;
}

// Writes `bytes` as `name` in the folder `dirFd`, replacing what is there
// whole or not at all.
bool PlaceFile(int dirFd, const std::string& name, std::string_view bytes) {
  winfs::ReplacingFile file;
  return file.Open(dirFd, name) && file.Write(bytes) && file.Commit();
}

// A thumbnail's bytes decode as a picture within the thumbnail caps.
bool IsThumbnail(std::string_view bytes) {
  return pictures::LoadPictureFromBytes(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), nullptr, kThumbnailLimits) != nullptr;
}

class Walk {
 public:
  Walk(CatalogueUpdateIO& io, const std::string& treeUrl, const std::string& root, const std::string& pageFile,
       const CatalogueUpdateCaps& caps, CatalogueUpdateCounts& counts)
      : io_(io), treeUrl_(treeUrl), root_(root), pageFile_(pageFile), page_(winfs::ResolvePrivate(pageFile)),
        caps_(caps), counts_(counts), cursor_(winfs::ToLinux(root)) {}

  // No more requests: the person stopped the update, its time is up, or
  // its byte budget is spent.
  bool Over() const { return spent_ || io_.Stopped(); }

  // Downloads and parses one listing page; false when it could not be had.
  bool ReadListing(const std::string& url, CLS_WebSite& page) {
    winfs::RemoveBeneath(page_);
    if (Over()) return false;
    const int64_t allowed = Remaining();
    const CatalogueFetchResult got = io_.Fetch(url, page_, 1, allowed);
    Charge(got, allowed);
    lastFailure_ = got.failure;
    if (!got.taken) return false;
    page.ParseFile(pageFile_, 0);
    winfs::RemoveBeneath(page_);
    return true;
  }

  // Takes the folders of the listing of `parent` (an index in the work
  // list, -1 for the root) into the work list.
  void AddFolders(int64_t parent, const CLS_WebSite& page) {
    const Folder* above = parent >= 0 ? &work[static_cast<size_t>(parent)] : nullptr;
    const std::string parentUrl = above ? above->url : treeUrl_;
    const std::string parentRelative = above ? above->relative : std::string();
    const std::vector<std::string> parentParts = above ? above->parts : std::vector<std::string>();
    const int32_t depth = above ? above->depth + 1 : 1;
    for (int32_t i = 1; i <= page.DirectoryCount; ++i) {
      const std::string name = page.Directories(i);
      const auto local = LocalListingName(name, page.Utf8);
      if (!IsPlainListingName(name, page.DirectoryLink(i)) || !local || !Fits(Below(parentRelative, *local))) continue;
      if (static_cast<int32_t>(work.size()) >= caps_.folders || depth > caps_.depth) {
        if (parent >= 0) work[static_cast<size_t>(parent)].lost = true;
        return;
      }
      Folder f{Mod_Global::AddSlash(parentUrl) + Mod_Global::PathToURL(name), Below(parentRelative, *local),
               parentParts, depth, parent};
      f.parts.push_back(*local);
      if (!visited_.insert(text::UCase(f.relative)).second) continue;
      bool absent = false;
      if (cursor_.MoveTo(parentParts, false) < 0) continue;
      cursor_.Entry(*local, &absent);
      if (cursor_.MoveTo(f.parts, true) < 0) continue;
      f.made = absent;
      if (f.made) ++counts_.newFolders;
      work.push_back(std::move(f));
      ++counts_.folders;
    }
  }

  // Removes the folders this update made for nothing, the deepest first, so
  // that a parent left empty by them goes too; they no longer count.
  void RemoveUnused() {
    cursor_.MoveTo({}, false);  // no folder of the tree held open
    for (size_t i = work.size(); i-- > 0;) {
      const Folder& f = work[i];
      if (!f.made || !f.lost || !winfs::RemoveEmptyFolderBeneath(winfs::ResolveBeneath(root_, f.relative))) continue;
      --counts_.folders;
      --counts_.newFolders;
      if (f.parent >= 0) work[static_cast<size_t>(f.parent)].lost = true;
    }
  }

  // Fetches the thumbnails of a listing that are missing or too short. The
  // folder is listed once for all of them, so each costs the same however
  // many came before.
  void FetchThumbnails(Folder& parent, const CLS_WebSite& page) {
    const std::string folderName = Mod_Global::PathFileName(parent.relative);
    for (int32_t i = 1; i <= page.PictureCount; ++i) {
      const std::string name = page.Pictures(i);
      const auto local = LocalListingName(name, page.Utf8);
      if (!IsPlainListingName(name, page.PictureLink(i)) || !local || !text::UCase(*local).ends_with(".THN") ||
          !Fits(Below(parent.relative, *local)))
        continue;
      const int dirFd = cursor_.MoveTo(parent.parts, false);
      if (dirFd < 0) return;
      bool absent = false;
      const std::string entry = cursor_.Entry(*local, &absent);
      struct stat st {};
      if (!absent && ::fstatat(dirFd, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
          (!S_ISREG(st.st_mode) || st.st_size >= kThumbnailMinBytes))
        continue;  // there, or something else by that name
      if (files_ >= caps_.files || Over()) return;
      ++files_;
      io_.LoadingThumbnail(folderName, *local);
      const winfs::Beneath where = winfs::ResolveBeneath(root_, Below(parent.relative, entry));
      const int64_t allowed = Remaining();
      const CatalogueFetchResult got =
          io_.Fetch(Mod_Global::AddSlash(parent.url) + Mod_Global::PathToURL(name), where, kThumbnailMinBytes, allowed,
                    [&](const winfs::Beneath& part) {
                      const auto bytes = winfs::ReadBeneath(part);
                      if (!bytes || !IsThumbnail(*bytes)) return false;
                      const int fd = cursor_.MoveTo(parent.parts, false);
                      if (fd < 0 || !PlaceFile(fd, entry, *bytes)) return false;
                      if (absent) cursor_.Added(entry);
                      return true;
                    });
      Charge(got, allowed);
      if (got.taken) {
        ++counts_.updated;
        continue;
      }
      parent.lost = true;
      if (got.failure != DownloadControl::Failure::Cancelled) ++counts_.errors;
    }
  }

  // The listing of work[index] shows a folder it is in again (the server
  // shows one folder under a name inside it): it is not entered.
  bool RepeatsAFolderItIsIn(size_t index) const {
    const std::string& listing = work[index].listing;
    for (int64_t up = work[index].parent; up >= 0; up = work[static_cast<size_t>(up)].parent)
      if (work[static_cast<size_t>(up)].listing == listing) return true;
    return listing == rootListing;
  }

  std::string rootListing;

  DownloadControl::Failure lastFailure() const { return lastFailure_; }

  std::vector<Folder> work;

 private:
  // A download counts against the budget; one refused as too large for
  // what was left of it spends the budget.
  void Charge(const CatalogueFetchResult& got, int64_t allowed) {
    bytes_ += got.received;
    if (!Budget() || (got.failure == DownloadControl::Failure::TooLarge && allowed < caps_.fileBytes)) spent_ = true;
  }
  bool Budget() const { return bytes_ < caps_.bytes; }
  int64_t Remaining() const { return std::min(caps_.fileBytes, caps_.bytes - bytes_); }
  // The local path stays within the Windows path limit.
  bool Fits(const std::string& relative) const { return root_.size() + 1 + relative.size() <= kMaxCataloguePath; }

  CatalogueUpdateIO& io_;
  std::string treeUrl_, root_, pageFile_;
  winfs::Beneath page_;
  const CatalogueUpdateCaps& caps_;
  CatalogueUpdateCounts& counts_;
  winfs::FolderCursor cursor_;
  std::set<std::string> visited_;
  int64_t bytes_ = 0;
  int32_t files_ = 0;
  bool spent_ = false;
  DownloadControl::Failure lastFailure_ = DownloadControl::Failure::None;
};

}  // namespace

CatalogueUpdateCaps GetCatalogueUpdateCaps() { return Caps(); }
void SetCatalogueUpdateCaps(const CatalogueUpdateCaps& caps) { Caps() = caps; }

bool IsPlainListingName(std::string_view name, std::string_view link) {
  if (name.empty() || name == "." || name == ".." || link.starts_with('/')) return false;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || c == '\\' || c == '/' || c == ':' || c == '#' || c == '?') return false;
  }
  return true;
}

std::optional<std::string> LocalListingName(std::string_view name, bool utf8) {
  const std::string plain = Mod_Global::URLToPath(name);
  // Escapes the parser left: each run of them is one byte string.
  std::string local;
  for (size_t i = 0; i < plain.size();) {
    std::string run;
    while (i + 2 < plain.size() && plain[i] == '%' && HexDigit(plain[i + 1]) >= 0 && HexDigit(plain[i + 2]) >= 0) {
      run += static_cast<char>(HexDigit(plain[i + 1]) * 16 + HexDigit(plain[i + 2]));
      i += 3;
    }
    if (!run.empty()) {
      local += utf8 ? CLS_WebSite::DecodeUtf8(run) : text::FromAnsi(run);
      continue;
    }
    local += plain[i++];
  }
  if (local.empty() || local.size() > kMaxListingName) return std::nullopt;
  if (local.front() == '.' || local.front() == '~' || local.front() == ' ') return std::nullopt;
  if (local.back() == '.' || local.back() == ' ') return std::nullopt;
  for (char c : local) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || std::string_view("\\/:*?\"<>|%").find(c) != std::string_view::npos)
      return std::nullopt;
  }
  if (local.find("\xEF\xBF\xBD") != std::string::npos || IsReservedDeviceName(local)) return std::nullopt;
  return local;
}

CatalogueUpdateResult UpdateCatalogueTree(CatalogueUpdateIO& io, const std::string& treeUrl,
                                          const std::string& localRoot, const std::string& pageFile,
                                          const CatalogueUpdateCaps& caps, CatalogueUpdateCounts& counts) {
  counts = {};
  Walk walk(io, treeUrl, localRoot, pageFile, caps, counts);
  CLS_WebSite page;
  if (!walk.ReadListing(treeUrl, page)) {
    counts.failure = walk.lastFailure();
    return io.Stopped() ? CatalogueUpdateResult::Stopped : CatalogueUpdateResult::NotOnline;
  }
  walk.rootListing = ListingKey(page);
  walk.AddFolders(-1, page);
  if (walk.work.empty()) return io.Stopped() ? CatalogueUpdateResult::Stopped : CatalogueUpdateResult::NoDatabase;

  // Breadth first: each level is the entries appended during the one before.
  size_t first = 0;
  while (first < walk.work.size()) {
    const size_t last = walk.work.size();
    for (size_t j = first; j < last; ++j) {
      if (walk.Over()) {
        walk.work[j].lost = true;  // never listed
        continue;
      }
      const Folder folder = walk.work[j];  // the list grows meanwhile
      io.ReadingFolder(Mod_Global::PathFileName(folder.relative));
      if (!walk.ReadListing(folder.url, page)) {
        walk.work[j].lost = true;
        continue;
      }
      walk.work[j].listing = ListingKey(page);
      if (walk.RepeatsAFolderItIsIn(j)) {
        walk.work[j].lost = true;
        continue;
      }
      walk.AddFolders(static_cast<int64_t>(j), page);
      walk.FetchThumbnails(walk.work[j], page);
    }
    first = last;
  }
  walk.RemoveUnused();
  return io.Stopped() ? CatalogueUpdateResult::Stopped : CatalogueUpdateResult::Done;
}

}  // namespace kevor
