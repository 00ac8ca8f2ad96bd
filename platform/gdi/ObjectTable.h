// The handle table behind every drawing object and device context. Handles
// are counters, never addresses; callers receive shared ownership of the
// object, so a handle deleted while in use leaves the user's copy intact.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <variant>

#include "platform/gdi/GdiTypes.h"
#include "platform/gdi/Region.h"
#include "platform/gdi/Surface.h"

namespace gdi {

class DeviceContext;

struct PenObject {
  LOGPEN log;
};
struct BrushObject {
  LOGBRUSH log;
  std::shared_ptr<Surface> pattern;  // BS_PATTERN: a private copy of the bitmap
};
struct FontObject {
  LOGFONT log;
};
struct BitmapObject {
  std::shared_ptr<Surface> surface;
  bool dibSection = false;
  HDC selectedInto = 0;
};
struct RegionObject {
  Region region;
};

using GdiObject = std::variant<std::shared_ptr<PenObject>, std::shared_ptr<BrushObject>, std::shared_ptr<FontObject>,
                               std::shared_ptr<BitmapObject>, std::shared_ptr<RegionObject>,
                               std::shared_ptr<DeviceContext>>;

class ObjectTable {
 public:
  static ObjectTable& Instance();

  uint32_t Add(GdiObject object);
  // The object behind a live handle when it has type T, else nullptr.
  template <class T>
  std::shared_ptr<T> Get(uint32_t handle) const {
    std::lock_guard lock(mutex_);
    auto it = objects_.find(handle);
    if (it == objects_.end()) return nullptr;
    auto* p = std::get_if<std::shared_ptr<T>>(&it->second);
    return p ? *p : nullptr;
  }
  bool Find(uint32_t handle, GdiObject* out) const;
  // False for unknown handles; stock objects stay and report true.
  bool Remove(uint32_t handle);
  bool IsStock(uint32_t handle) const;

  // Fixed handles of the stock objects.
  static constexpr uint32_t kStockBase = 0x8000;
  static constexpr uint32_t kSysColorBrushBase = 0x8100;
  static constexpr uint32_t kDefaultBitmap = 0x80FF;

 private:
  ObjectTable();
  void AddStock(uint32_t handle, GdiObject object);

  mutable std::mutex mutex_;
  std::unordered_map<uint32_t, GdiObject> objects_;
  uint32_t next_ = 0x10000;
};

// Stock handles and defaults a new DC starts with.
HGDIOBJ StockHandle(int which);

}  // namespace gdi
