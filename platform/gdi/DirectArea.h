// Writing a picture straight onto the surface a DC draws on.
#pragma once

#include <memory>

#include "platform/gdi/GdiTypes.h"
#include "platform/gdi/Surface.h"

namespace gdi {

// Where a 1:1 copy of width x height pixels to logical (x, y) of dc lands when
// it lands whole, unclipped and unmirrored on a top-down 32-bit surface: that
// surface and the rectangle on it, for a caller that writes the pixels itself
// (and then Touch()es the surface). A null surface otherwise.
struct DirectArea {
  std::shared_ptr<Surface> surface;
  RECT rect;
};
DirectArea GetDirectArea(HDC dc, int x, int y, int width, int height);

}  // namespace gdi
