// The 3D view of the gallery's 3D pages: placed above their button row.
#pragma once

#include "controls/view3d/KEVOR_3D.h"
#include "platform/forms/Extender.h"
#include "tools/gallery/FormsHost.h"

namespace gallery {

// Null when the view's class is not registered.
inline forms::ExtenderRef PlaceView3D(FormsHost& host, const win32::RECT& area) {
  return forms::PlaceUserControl(host, kevor::KEVOR_3D::kProgId, "KEVOR_3D1", area.left, area.top, area.width(),
                                 area.height() - 34);
}

}  // namespace gallery
