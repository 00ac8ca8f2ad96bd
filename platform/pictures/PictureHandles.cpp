/*
 * Keeps metafiles and icons in two process-wide tables keyed by 32-bit handles, whose high byte
 * tells the two kinds apart. The Add calls store a shared pointer and hand out a handle. The Get
 * calls look a handle up and give null when it is unknown. DeleteMetaFile and DestroyIcon drop the
 * table's pointer. PlayMetaFile and DrawIconEx resolve a handle first and then draw.
 */
#include "platform/pictures/PictureHandles.h"

#include <map>

#include "platform/pictures/MaskedDraw.h"
#include "platform/pictures/MetafilePlayer.h"

namespace pictures {
namespace {

// Handles of each kind carry their own high byte, so a metafile handle never
// passes for an icon (or a drawing object of similar number).
template <class T>
class HandleTable {
 public:
  explicit HandleTable(uint32_t tag) : tag_(tag) {}

  // A handle is the tag ORed with a counter that runs from 1 to 0xFFFFFF and then wraps back to 1,
  // so the low part of a handle is never zero; the first metafile gets 0x4D000001. Values still in
  // use are skipped, and a null object or a full table gives 0.
  uint32_t add(std::shared_ptr<const T> object) {
    if (!object) return 0;
    for (uint32_t tries = 0; tries < kRange; ++tries) {
      uint32_t h = tag_ | next_;
      next_ = next_ + 1 < kRange ? next_ + 1 : 1;
      if (!entries_.contains(h)) {
        entries_.emplace(h, std::move(object));
        return h;
      }
    }
    return 0;
  }
  std::shared_ptr<const T> get(uint32_t h) const {
    auto it = entries_.find(h);
    return it == entries_.end() ? nullptr : it->second;
  }
  bool remove(uint32_t h) { return entries_.erase(h) > 0; }

 private:
  static constexpr uint32_t kRange = 0x01000000;
  uint32_t tag_;
  uint32_t next_ = 1;
  std::map<uint32_t, std::shared_ptr<const T>> entries_;
};

// Each table is created on first use and kept for the life of the process.
HandleTable<Metafile>& Metafiles() {
  static HandleTable<Metafile> t(0x4D000000);
  return t;
}
HandleTable<IconSet>& Icons() {
  static HandleTable<IconSet> t(0x49000000);
  return t;
}

}  // namespace

win32::HMETAFILE AddMetafileHandle(std::shared_ptr<const Metafile> metafile) {
  return Metafiles().add(std::move(metafile));
}
std::shared_ptr<const Metafile> GetMetafile(win32::HMETAFILE handle) { return Metafiles().get(handle); }
win32::BOOL DeleteMetaFile(win32::HMETAFILE handle) { return Metafiles().remove(handle) ? win32::TRUE : win32::FALSE; }

win32::BOOL PlayMetaFile(win32::HDC dc, win32::HMETAFILE handle) {
  auto mf = GetMetafile(handle);
  return mf && PlayMetafileRecords(dc, *mf) ? win32::TRUE : win32::FALSE;
}

win32::HICON AddIconHandle(std::shared_ptr<const IconSet> icon) { return Icons().add(std::move(icon)); }
std::shared_ptr<const IconSet> GetIconSet(win32::HICON handle) { return Icons().get(handle); }
win32::BOOL DestroyIcon(win32::HICON handle) { return Icons().remove(handle) ? win32::TRUE : win32::FALSE; }

win32::BOOL DrawIconEx(win32::HDC dc, int x, int y, win32::HICON icon, int cx, int cy) {
  auto set = GetIconSet(icon);
  if (!set) return win32::FALSE;
  // A zero size takes the default size, and the whole chosen image is then stretched to cx by cy.
  if (cx == 0) cx = kDefaultIconSize;
  if (cy == 0) cy = kDefaultIconSize;
  const IconImage* img = set->best(cx, cy);
  if (!img) return win32::FALSE;
  const Image& i = img->image;
  DrawMasked(dc, MaskedImage::From(i), x, y, cx, cy, 0, 0, i.width(), i.height());
  return win32::TRUE;
}

}  // namespace pictures
