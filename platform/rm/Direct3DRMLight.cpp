/*
 * Accepts only ambient and directional light types, and stores every colour with its alpha byte
 * forced opaque.
 */
#include "platform/rm/Direct3DRMLight.h"

#include "platform/rm/Color.h"

namespace rm {

bool Direct3DRMLight::SupportedType(D3DRMLIGHTTYPE type) {
  return type == D3DRMLIGHT_AMBIENT || type == D3DRMLIGHT_DIRECTIONAL;
}

// OR-ing in 0xFF000000 sets the alpha byte, so 0x00336699 is stored as 0xFF336699.
Direct3DRMLight::Direct3DRMLight(D3DRMLIGHTTYPE type, D3DCOLOR color) : type_(type), color_(color | 0xFF000000u) {}

HRESULT Direct3DRMLight::SetType(D3DRMLIGHTTYPE type) {
  if (!SupportedType(type)) return D3DRMERR_BADTYPE;
  type_ = type;
  return D3DRM_OK;
}

HRESULT Direct3DRMLight::SetColor(D3DCOLOR color) {
  color_ = color | 0xFF000000u;
  return D3DRM_OK;
}

HRESULT Direct3DRMLight::SetColorRGB(D3DVALUE red, D3DVALUE green, D3DVALUE blue) {
  return SetColor(D3DRMCreateColorRGB(red, green, blue));
}

}  // namespace rm
