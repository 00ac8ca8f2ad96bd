// One device context: where it draws (a window's part of a surface or the
// bitmap selected into a memory DC), its selected objects, modes, mapping
// and clip, and the stack of saved states.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/gdi/GdiTypes.h"
#include "platform/gdi/ObjectTable.h"
#include "platform/gdi/Region.h"
#include "platform/gdi/Surface.h"

namespace gdi {

template <class T>
struct Selected {
  uint32_t handle = 0;
  std::shared_ptr<T> object;
};

struct DcState {
  Selected<PenObject> pen;
  Selected<BrushObject> brush;
  Selected<FontObject> font;
  Selected<BitmapObject> bitmap;  // memory DCs only
  int bkMode = OPAQUE;
  COLORREF bkColor = RGB(255, 255, 255);
  COLORREF textColor = RGB(0, 0, 0);
  int rop2 = R2_COPYPEN;
  int stretchMode = BLACKONWHITE;
  int polyFillMode = ALTERNATE;
  UINT textAlign = TA_LEFT | TA_TOP;
  POINT brushOrg{};
  int mapMode = MM_TEXT;
  POINT windowOrg{};
  SIZE windowExt{1, 1};
  POINT viewportOrg{};
  SIZE viewportExt{1, 1};
  std::optional<Region> clip;  // device coordinates of the DC
  POINT position{};
};

class DeviceContext {
 public:
  // A DC on a window's part of a surface.
  DeviceContext(std::shared_ptr<Surface> surface, POINT origin, const RECT& systemClip);
  // A memory DC holding the given bitmap.
  explicit DeviceContext(Selected<BitmapObject> bitmap);

  bool IsMemory() const { return memory_; }
  Surface* Target() const;
  std::shared_ptr<Surface> TargetShared() const;
  POINT Origin() const { return memory_ ? POINT{} : origin_; }

  DcState& State() { return state_; }
  const DcState& State() const { return state_; }
  std::vector<DcState>& Saved() { return saved_; }

  // Logical -> device coordinates of the DC (without the origin).
  POINT ToDevice(POINT p) const;
  POINT ToLogical(POINT p) const;
  // A logical rectangle as a normalised device rectangle.
  RECT RectToDevice(const RECT& r) const;
  // Device units per logical unit along each axis (signed).
  double ScaleX() const;
  double ScaleY() const;
  bool IsIdentityMapping() const;

  // Where drawing may land, in surface coordinates.
  Region EffectiveClip() const;
  // The part of the DC that exists, in its device coordinates (window client
  // area or the whole bitmap); the base of IntersectClipRect and friends.
  Region BaseClip() const;

  // Brings extents in line with the mapping mode after a change.
  void FixExtents();

 private:
  bool memory_;
  std::shared_ptr<Surface> surface_;
  POINT origin_{};
  RECT systemClip_{};
  DcState state_;
  std::vector<DcState> saved_;
};

// The DC behind a handle, or nullptr.
std::shared_ptr<DeviceContext> LookupDC(HDC dc);

}  // namespace gdi
