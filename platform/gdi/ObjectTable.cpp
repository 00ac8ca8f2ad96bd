/*
 * Keeps one process-wide map from 32-bit handles to shared drawing objects, with a mutex around
 * lookups, additions and removals. The constructor fills the stock handles from kStockBase upward,
 * the system-colour brushes at the handles GetSysColorBrush reports, and a 1 x 1 default bitmap.
 * Add then hands out counter handles above the range IsStock tests, and Remove leaves stock
 * entries in place.
 */
#include "platform/gdi/ObjectTable.h"

#include "platform/gdi/Gdi.h"

namespace gdi {

namespace {

std::shared_ptr<BrushObject> SolidBrush(COLORREF c) {
  auto b = std::make_shared<BrushObject>();
  b->log = LOGBRUSH{BS_SOLID, c, 0};
  return b;
}

std::shared_ptr<PenObject> SolidPen(int style, COLORREF c) {
  auto p = std::make_shared<PenObject>();
  p->log = LOGPEN{static_cast<UINT>(style), POINT{1, 0}, c};
  return p;
}

std::shared_ptr<FontObject> StockFont(const char* face, LONG height, LONG weight) {
  auto f = std::make_shared<FontObject>();
  f->log.lfHeight = height;
  f->log.lfWeight = weight;
  // At most LF_FACESIZE - 1 characters are copied. make_shared value-initialises the rest of
  // lfFaceName to zero, so the name is always terminated.
  for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i) f->log.lfFaceName[i] = face[i];
  return f;
}

}  // namespace

ObjectTable& ObjectTable::Instance() {
  // The function-local static is built once, on first use, and the stock objects are created at
  // that moment.
  static ObjectTable table;
  return table;
}

ObjectTable::ObjectTable() {
  AddStock(kStockBase + WHITE_BRUSH, SolidBrush(RGB(255, 255, 255)));
  AddStock(kStockBase + LTGRAY_BRUSH, SolidBrush(RGB(192, 192, 192)));
  AddStock(kStockBase + GRAY_BRUSH, SolidBrush(RGB(128, 128, 128)));
  AddStock(kStockBase + DKGRAY_BRUSH, SolidBrush(RGB(64, 64, 64)));
  AddStock(kStockBase + BLACK_BRUSH, SolidBrush(RGB(0, 0, 0)));
  auto nullBrush = std::make_shared<BrushObject>();
  nullBrush->log = LOGBRUSH{BS_NULL, 0, 0};
  AddStock(kStockBase + NULL_BRUSH, nullBrush);
  AddStock(kStockBase + WHITE_PEN, SolidPen(PS_SOLID, RGB(255, 255, 255)));
  AddStock(kStockBase + BLACK_PEN, SolidPen(PS_SOLID, RGB(0, 0, 0)));
  AddStock(kStockBase + NULL_PEN, SolidPen(PS_NULL, 0));
  // The platform's raster fonts become their nearest outline equivalents.
  AddStock(kStockBase + OEM_FIXED_FONT, StockFont("Courier New", 12, FW_NORMAL));
  AddStock(kStockBase + ANSI_FIXED_FONT, StockFont("Courier New", 13, FW_NORMAL));
  AddStock(kStockBase + ANSI_VAR_FONT, StockFont("MS Sans Serif", 13, FW_NORMAL));
  AddStock(kStockBase + SYSTEM_FONT, StockFont("System", 16, FW_BOLD));
  AddStock(kStockBase + DEVICE_DEFAULT_FONT, StockFont("System", 16, FW_BOLD));
  AddStock(kStockBase + SYSTEM_FIXED_FONT, StockFont("Fixedsys", 15, FW_NORMAL));
  AddStock(kStockBase + DEFAULT_GUI_FONT, StockFont("MS Shell Dlg", -11, FW_NORMAL));
  for (int i = 0; i < COLOR_COUNT; ++i) {
    // Only colour indexes that GetSysColorBrush gives a nonzero handle for get a brush, and each
    // brush holds the colour as it was when the table was built.
    if (GetSysColorBrush(i) != 0) AddStock(GetSysColorBrush(i), SolidBrush(GetSysColor(i)));
  }
  auto bitmap = std::make_shared<BitmapObject>();
  bitmap->surface = Surface::Create(1, 1);
  AddStock(kDefaultBitmap, bitmap);
}

// There is no lock here because only the constructor calls this, before any other thread can reach
// the table.
void ObjectTable::AddStock(uint32_t handle, GdiObject object) { objects_.emplace(handle, std::move(object)); }

uint32_t ObjectTable::Add(GdiObject object) {
  std::lock_guard lock(mutex_);
  // Handles are not reused until the counter wraps, so a stale handle seldom
  // names a new object by accident.
  do {
    ++next_;
    // The first handle is 0x10001. After 0xFFFFFFFF the counter wraps to 0 and restarts at
    // 0x10000, so handed-out handles never fall in the stock range, and the loop skips any handle
    // still in use.
    if (next_ == 0) next_ = 0x10000;
  } while (objects_.count(next_) != 0);
  objects_.emplace(next_, std::move(object));
  return next_;
}

bool ObjectTable::Find(uint32_t handle, GdiObject* out) const {
  std::lock_guard lock(mutex_);
  auto it = objects_.find(handle);
  if (it == objects_.end()) return false;
  *out = it->second;
  return true;
}

bool ObjectTable::IsStock(uint32_t handle) const { return handle >= kStockBase && handle < 0x10000; }

bool ObjectTable::Remove(uint32_t handle) {
  std::lock_guard lock(mutex_);
  auto it = objects_.find(handle);
  if (it == objects_.end()) return false;
  // A stock entry reports success but stays in the table, so later lookups still find it.
  if (IsStock(handle)) return true;
  objects_.erase(it);
  return true;
}

// Index 0 maps to kStockBase (0x8000), and each later index maps to the next handle.
HGDIOBJ StockHandle(int which) { return ObjectTable::kStockBase + static_cast<uint32_t>(which); }

}  // namespace gdi
