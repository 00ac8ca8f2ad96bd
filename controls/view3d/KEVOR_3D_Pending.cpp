// Members of the 3D control whose work belongs to areas not built yet. Each
// keeps the control usable meanwhile (no effect, a failure result); whoever
// builds one moves it into the file of its area and deletes it here.
#include "controls/view3d/KEVOR_3D.h"

namespace kevor {


// ---- render hand-off
// (built in KEVOR_3D_Render.cpp)

}  // namespace kevor
