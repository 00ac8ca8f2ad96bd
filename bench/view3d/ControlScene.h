// What the raw OpenGL peer draws of the 3D control's scene: every mesh under
// the control's scene root, seen through its camera and lens.
#pragma once

#include "../rm/HouseScene.h"
#include "../rm/RawGl.h"
#include "controls/view3d/KEVOR_3D.h"

namespace bench {

inline HouseScene ControlScene(const kevor::KEVOR_3DRecord& r) {
  HouseScene same;
  same.scene = r.SceneFrame;
  same.camera = r.CameraFrame;
  CollectMeshes(r.SceneFrame, same);
  return same;
}

inline Lens ControlLens(const kevor::KEVOR_3DRecord& r) {
  Lens lens;
  lens.field = r.LensField, lens.front = r.LensFront, lens.back = r.LensBack;
  return lens;
}

}  // namespace bench
