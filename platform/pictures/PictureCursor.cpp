#include "platform/pictures/PictureCursor.h"

namespace pictures {

// Picks the icon image that best(size, size) returns and copies its size and pixels into a cursor
// image. The hot spot is a cursor's own, or the image centre for an icon. Returns nothing when
// there is no icon or no image.
std::optional<win::CursorImage> CursorImageFromPicture(const Picture& picture, int size) {
  const IconSet* icon = picture.Icon();
  const IconImage* best = icon ? icon->best(size, size) : nullptr;
  if (!best) return std::nullopt;
  win::CursorImage c;
  c.width = best->image.width();
  c.height = best->image.height();
  c.hotSpot = icon->cursor ? best->hotSpot : win32::POINT{c.width / 2, c.height / 2};
  c.argb = best->image.pixels();
  return c;
}

}  // namespace pictures
