#include "platform/rm/Direct3DRMDevice.h"

#include "platform/rm/DirectDraw.h"
#include "platform/rm/WindowBridge.h"

namespace rm {

Direct3DRMDevice::Direct3DRMDevice(std::shared_ptr<DirectDrawClipper> clipper, std::string deviceName,
                                   std::unique_ptr<GlRenderer> renderer, int width, int height)
    : clipper_(std::move(clipper)), name_(std::move(deviceName)), renderer_(std::move(renderer)),
      width_(width), height_(height) {}

HRESULT Direct3DRMDevice::SetQuality(D3DRMRENDERQUALITY quality) {
  if ((quality & D3DRMSHADE_MASK) > D3DRMSHADE_PHONG || (quality & D3DRMFILL_MASK) > D3DRMFILL_SOLID ||
      (quality & D3DRMLIGHT_MASK) > D3DRMLIGHT_ON)
    return D3DRMERR_BADVALUE;
  options_.quality = quality;
  return D3DRM_OK;
}

HRESULT Direct3DRMDevice::SetRenderMode(uint32_t mode) {
  if (mode & ~(D3DRMRENDERMODE_BLENDEDTRANSPARENCY | D3DRMRENDERMODE_SORTEDTRANSPARENCY)) return D3DRMERR_BADVALUE;
  options_.renderMode = mode;
  return D3DRM_OK;
}

HRESULT Direct3DRMDevice::SetTextureQuality(D3DRMTEXTUREQUALITY quality) {
  if (quality < D3DRMTEXTURE_NEAREST || quality > D3DRMTEXTURE_LINEARMIPLINEAR) return D3DRMERR_BADVALUE;
  options_.textureQuality = quality;
  return D3DRM_OK;
}

HRESULT Direct3DRMDevice::SetDither(bool on) {
  dither_ = on;
  return D3DRM_OK;
}

HRESULT Direct3DRMDevice::SetShades(uint32_t shades) {
  if (shades == 0) return D3DRMERR_BADVALUE;
  shades_ = shades;
  return D3DRM_OK;
}

HRESULT Direct3DRMDevice::SetRenderState(uint32_t, uint32_t, uint32_t) { return D3DRM_OK; }

const std::vector<uint32_t>& Direct3DRMDevice::Frame() {
  if (frameStale_) {
    renderer_->ReadFrame(frame_);
    frameStale_ = false;
  }
  return frame_;
}

HRESULT Direct3DRMDevice::ReadFrame(std::vector<uint32_t>& out) {
  out = Frame();
  return D3DRM_OK;
}

HRESULT Direct3DRMDevice::Update() {
  HWND hwnd = 0;
  if (FAILED(clipper_->GetHWnd(hwnd))) return DDERR_NOCLIPPERATTACHED;
  return GetWindowBridge()->Present(hwnd, 0, 0, width_, height_, Frame().data()) ? D3DRM_OK : DDERR_INVALIDOBJECT;
}

}  // namespace rm
