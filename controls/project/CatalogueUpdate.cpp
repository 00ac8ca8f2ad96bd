#include "controls/project/CatalogueUpdate.h"

#include <sys/stat.h>

#include <set>
#include <vector>

#include "controls/services/CLS_WebSite.h"
#include "controls/services/Mod_Global.h"
#include "platform/fs/Beneath.h"
#include "platform/fs/Files.h"
#include "platform/text/Strings.h"

namespace kevor {

namespace {

CatalogueUpdateCaps& Caps() {
  static CatalogueUpdateCaps caps;
  return caps;
}

struct Folder {
  std::string url;
  std::string relative;  // below the local root, Windows-style
  int32_t depth = 1;     // levels below the root
  int64_t parent = -1;   // index in the work list; -1 below the root
  bool made = false;     // this update made it
  // A folder in it was left out (the caps) or removed: made and empty at the
  // end, it was made for nothing.
  bool lost = false;
};

// The local name of a listing entry below `parent` (relative, Windows-style).
std::string Below(const std::string& parent, const std::string& name) {
  return parent.empty() ? name : parent + "\\" + name;
}

class Walk {
 public:
  Walk(CatalogueUpdateIO& io, const std::string& treeUrl, const std::string& root, const std::string& pageFile,
       const CatalogueUpdateCaps& caps, CatalogueUpdateCounts& counts)
      : io_(io), treeUrl_(treeUrl), root_(root), pageFile_(pageFile), page_(winfs::ResolvePrivate(pageFile)),
        caps_(caps), counts_(counts) {}

  // Downloads and parses one listing page; false when it could not be had.
  bool ReadListing(const std::string& url, CLS_WebSite& page) {
    winfs::RemoveBeneath(page_);
    if (!Budget()) return false;
    const CatalogueFetchResult got = io_.Fetch(url, page_, 1, Remaining());
    bytes_ += got.received;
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
    const int32_t depth = above ? above->depth + 1 : 1;
    for (int32_t i = 1; i <= page.DirectoryCount; ++i) {
      const std::string name = page.Directories(i);
      const std::string local = Mod_Global::URLToPath(name);
      if (!IsPlainListingName(name) || !IsPlainListingName(local)) continue;
      if (static_cast<int32_t>(work.size()) >= caps_.folders || depth > caps_.depth) {
        if (parent >= 0) work[static_cast<size_t>(parent)].lost = true;
        return;
      }
      Folder f{Mod_Global::AddSlash(parentUrl) + Mod_Global::PathToURL(name), Below(parentRelative, local), depth,
               parent};
      if (!visited_.insert(text::UCase(f.relative)).second) continue;
      const winfs::Beneath where = winfs::ResolveBeneath(root_, f.relative);
      struct stat st {};
      f.made = !winfs::StatBeneath(where, &st);
      if (f.made) ++counts_.newFolders;
      winfs::MakeFoldersBeneath(where);
      work.push_back(std::move(f));
      ++counts_.folders;
    }
  }

  // Removes the folders this update made for nothing, the deepest first, so
  // that a parent left empty by them goes too; they no longer count.
  void RemoveUnused() {
    for (size_t i = work.size(); i-- > 0;) {
      const Folder& f = work[i];
      if (!f.made || !f.lost || !winfs::RemoveEmptyFolderBeneath(winfs::ResolveBeneath(root_, f.relative))) continue;
      --counts_.folders;
      --counts_.newFolders;
      if (f.parent >= 0) work[static_cast<size_t>(f.parent)].lost = true;
    }
  }

  // Fetches the thumbnails of a listing that are missing or too short.
  void FetchThumbnails(const Folder& parent, const CLS_WebSite& page) {
    const std::string folderName = Mod_Global::PathFileName(parent.relative);
    for (int32_t i = 1; i <= page.PictureCount; ++i) {
      const std::string name = page.Pictures(i);
      const std::string local = Mod_Global::URLToPath(name);
      if (!IsPlainListingName(name) || !IsPlainListingName(local) || !text::UCase(local).ends_with(".THN")) continue;
      const winfs::Beneath where = winfs::ResolveBeneath(root_, Below(parent.relative, local));
      if (!where.ok()) continue;
      struct stat st {};
      const int64_t length = winfs::StatBeneath(where, &st) && S_ISREG(st.st_mode) ? st.st_size : 0;
      if (length >= kThumbnailMinBytes) continue;
      if (files_ >= caps_.files || !Budget()) return;
      ++files_;
      io_.LoadingThumbnail(folderName, local);
      const CatalogueFetchResult got = io_.Fetch(Mod_Global::AddSlash(parent.url) + Mod_Global::PathToURL(name), where,
                                                 kThumbnailMinBytes, Remaining());
      bytes_ += got.received;
      if (got.taken)
        ++counts_.updated;
      else
        ++counts_.errors;
    }
  }

  bool Budget() const { return bytes_ < caps_.bytes; }
  int64_t Remaining() const { return std::min(caps_.fileBytes, caps_.bytes - bytes_); }

  std::vector<Folder> work;

 private:
  CatalogueUpdateIO& io_;
  std::string treeUrl_, root_, pageFile_;
  winfs::Beneath page_;
  const CatalogueUpdateCaps& caps_;
  CatalogueUpdateCounts& counts_;
  std::set<std::string> visited_;
  int64_t bytes_ = 0;
  int32_t files_ = 0;
};

}  // namespace

CatalogueUpdateCaps GetCatalogueUpdateCaps() { return Caps(); }
void SetCatalogueUpdateCaps(const CatalogueUpdateCaps& caps) { Caps() = caps; }

bool IsPlainListingName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || c == '\\' || c == '/' || c == ':') return false;
  }
  return true;
}

CatalogueUpdateResult UpdateCatalogueTree(CatalogueUpdateIO& io, const std::string& treeUrl,
                                          const std::string& localRoot, const std::string& pageFile,
                                          const CatalogueUpdateCaps& caps, CatalogueUpdateCounts& counts) {
  counts = {};
  Walk walk(io, treeUrl, localRoot, pageFile, caps, counts);
  CLS_WebSite page;
  if (!walk.ReadListing(treeUrl, page)) return CatalogueUpdateResult::NotOnline;
  walk.AddFolders(-1, page);
  if (walk.work.empty()) return CatalogueUpdateResult::NoDatabase;

  // Breadth first: each level is the entries appended during the one before.
  size_t first = 0;
  while (first < walk.work.size()) {
    const size_t last = walk.work.size();
    for (size_t j = first; j < last; ++j) {
      const Folder folder = walk.work[j];  // the list grows meanwhile
      io.ReadingFolder(Mod_Global::PathFileName(folder.relative));
      if (!walk.ReadListing(folder.url, page)) continue;
      walk.AddFolders(static_cast<int64_t>(j), page);
      walk.FetchThumbnails(folder, page);
    }
    first = last;
  }
  walk.RemoveUnused();
  return CatalogueUpdateResult::Done;
}

}  // namespace kevor
