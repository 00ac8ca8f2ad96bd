/*
 * Stores a material's power and its specular, emissive and ambient colours. Non-finite input is
 * refused with D3DRMERR_BADVALUE and the old value stays; the getters copy a stored Vec3 back out
 * as three D3DVALUEs.
 */
#include "platform/rm/Direct3DRMMaterial.h"

namespace rm {

namespace {
// The whole triple is checked before target is written, so one bad channel rejects all three.
HRESULT Store(Vec3& target, D3DVALUE r, D3DVALUE g, D3DVALUE b) {
  const Vec3 v{r, g, b};
  if (!IsFinite(v)) return D3DRMERR_BADVALUE;
  target = v;
  return D3DRM_OK;
}
void Load(const Vec3& v, D3DVALUE& r, D3DVALUE& g, D3DVALUE& b) {
  r = static_cast<D3DVALUE>(v.x);
  g = static_cast<D3DVALUE>(v.y);
  b = static_cast<D3DVALUE>(v.z);
}
}  // namespace

HRESULT Direct3DRMMaterial::SetPower(D3DVALUE power) {
  if (!IsFinite(power)) return D3DRMERR_BADVALUE;
  power_ = power;
  return D3DRM_OK;
}

HRESULT Direct3DRMMaterial::SetSpecular(D3DVALUE r, D3DVALUE g, D3DVALUE b) { return Store(specular_, r, g, b); }
HRESULT Direct3DRMMaterial::SetEmissive(D3DVALUE r, D3DVALUE g, D3DVALUE b) { return Store(emissive_, r, g, b); }
HRESULT Direct3DRMMaterial::SetAmbient(D3DVALUE r, D3DVALUE g, D3DVALUE b) {
  const HRESULT hr = Store(ambient_, r, g, b);
  // Only a successful call marks the ambient as set; after a refused one, the face colour still
  // reflects the ambient light.
  if (SUCCEEDED(hr)) hasAmbient_ = true;
  return hr;
}

HRESULT Direct3DRMMaterial::GetSpecular(D3DVALUE& r, D3DVALUE& g, D3DVALUE& b) const {
  Load(specular_, r, g, b);
  return D3DRM_OK;
}
HRESULT Direct3DRMMaterial::GetEmissive(D3DVALUE& r, D3DVALUE& g, D3DVALUE& b) const {
  Load(emissive_, r, g, b);
  return D3DRM_OK;
}
HRESULT Direct3DRMMaterial::GetAmbient(D3DVALUE& r, D3DVALUE& g, D3DVALUE& b) const {
  Load(ambient_, r, g, b);
  return D3DRM_OK;
}

}  // namespace rm
