// A light: ambient (lights every face equally) or directional (shines along
// the +z axis of each frame that carries it). A light lights the scene only
// through the frames it was added to.
#pragma once

#include "platform/rm/Direct3DRMObject.h"

namespace rm {

class Direct3DRMLight : public Direct3DRMObject {
 public:
  // Only ambient and directional lights exist here.
  static bool SupportedType(D3DRMLIGHTTYPE type);
  Direct3DRMLight(D3DRMLIGHTTYPE type, D3DCOLOR color);

  HRESULT SetType(D3DRMLIGHTTYPE type);
  D3DRMLIGHTTYPE GetType() const { return type_; }

  // The colour is kept at 8 bits per channel; alpha is always opaque.
  HRESULT SetColor(D3DCOLOR color);
  HRESULT SetColorRGB(D3DVALUE red, D3DVALUE green, D3DVALUE blue);
  D3DCOLOR GetColor() const { return color_; }

 private:
  D3DRMLIGHTTYPE type_;
  D3DCOLOR color_;
};

}  // namespace rm
