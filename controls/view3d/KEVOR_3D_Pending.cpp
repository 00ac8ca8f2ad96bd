// Members of the 3D control whose work belongs to areas not built yet. Each
// keeps the control usable meanwhile (no effect, a failure result); whoever
// builds one moves it into the file of its area and deletes it here.
#include "controls/view3d/KEVOR_3D.h"

namespace kevor {

// ---- floor map, mouse, picking, tool panels, picture export
// (built in KEVOR_3D_Map.cpp, KEVOR_3D_MapEdit.cpp, KEVOR_3D_Mouse.cpp,
// KEVOR_3D_Pick.cpp, KEVOR_3D_Panels.cpp, KEVOR_3D_Export.cpp)


// ---- render hand-off
// (built in KEVOR_3D_Render.cpp)

}  // namespace kevor
