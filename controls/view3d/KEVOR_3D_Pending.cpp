// Members of the 3D control whose work belongs to areas not built yet. Each
// keeps the control usable meanwhile (no effect, a failure result); whoever
// builds one moves it into the file of its area and deletes it here.
#include "controls/view3d/KEVOR_3D.h"

namespace kevor {

// ---- tool-panel commands
void KEVOR_3D::ShowEditLightAngle() {}
void KEVOR_3D::ShowEditLightPower() {}
void KEVOR_3D::ShowEditCamera() {}
void KEVOR_3D::ShowEditRoom() {}
void KEVOR_3D::ShowEditTransparency() {}
void KEVOR_3D::ShowEditColor() {}
void KEVOR_3D::ShowEditLightColor() {}
void KEVOR_3D::ShowEditLensField() {}
void KEVOR_3D::ShowInsertTextur() {}
void KEVOR_3D::ShowInsertObject() {}
int32_t KEVOR_3D::ShowMessage(const std::string&, int32_t, const std::string&, const automation::Variant&) { return 0; }

// ---- render hand-off
// (built in KEVOR_3D_Render.cpp)

}  // namespace kevor
