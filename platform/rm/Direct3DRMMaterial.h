// Material of a face. The lit colour of a corner is
//   clamp(emissive + ambient x ambient lights + face colour x diffuse light
//         + specular x highlight) x texture,
// with every value kept as given (outside 0..1 too). Until SetAmbient is
// called the face colour itself reflects the ambient light.
#pragma once

#include "platform/rm/Direct3DRMObject.h"
#include "platform/rm/RmMath.h"

namespace rm {

class Direct3DRMMaterial : public Direct3DRMObject {
 public:
  explicit Direct3DRMMaterial(D3DVALUE power) : power_(power) {}

  HRESULT SetPower(D3DVALUE power);
  D3DVALUE GetPower() const { return power_; }
  HRESULT SetSpecular(D3DVALUE r, D3DVALUE g, D3DVALUE b);
  HRESULT GetSpecular(D3DVALUE& r, D3DVALUE& g, D3DVALUE& b) const;
  HRESULT SetEmissive(D3DVALUE r, D3DVALUE g, D3DVALUE b);
  HRESULT GetEmissive(D3DVALUE& r, D3DVALUE& g, D3DVALUE& b) const;
  HRESULT SetAmbient(D3DVALUE r, D3DVALUE g, D3DVALUE b);
  HRESULT GetAmbient(D3DVALUE& r, D3DVALUE& g, D3DVALUE& b) const;

  const Vec3& Specular() const { return specular_; }
  const Vec3& Emissive() const { return emissive_; }
  const Vec3& Ambient() const { return ambient_; }
  bool HasAmbient() const { return hasAmbient_; }

 private:
  D3DVALUE power_;
  Vec3 specular_, emissive_, ambient_;
  bool hasAmbient_ = false;
};

}  // namespace rm
