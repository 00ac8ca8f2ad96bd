// Mouse pointers made from icon and cursor pictures (a custom MouseIcon).
#pragma once

#include <optional>

#include "platform/pictures/Picture.h"
#include "platform/win/Cursor.h"

namespace pictures {

// The image of the picture's icon that suits a pointer of `size` pixels, with
// its hot spot: a cursor's own, an icon's centre. Nothing for other pictures.
std::optional<win::CursorImage> CursorImageFromPicture(const Picture& picture, int size = kDefaultIconSize);

}  // namespace pictures
