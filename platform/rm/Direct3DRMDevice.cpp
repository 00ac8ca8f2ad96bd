/*
 * Holds one window's frame as a 32-bit top-down DIB section in a memory DC, filled from the GL
 * renderer after FrameChanged marks it stale. Renderer() makes a deferred renderer on its first
 * call. Update shows the frame either by reading the renderer straight onto the window's surface
 * or by refreshing the DIB and blitting it. The setters only range-check and store options, which
 * viewports read through Options().
 */
#include "platform/rm/Direct3DRMDevice.h"

#include <algorithm>

#include "platform/gdi/DirectArea.h"
#include "platform/gdi/Gdi.h"
#include "platform/rm/DirectDraw.h"
#include "platform/win/Paint.h"
#include "platform/win/Window.h"

namespace rm {

Direct3DRMDevice::Direct3DRMDevice(std::shared_ptr<DirectDrawClipper> clipper, std::string deviceName,
                                   std::unique_ptr<GlRenderer> renderer, int width, int height)
    : clipper_(std::move(clipper)), name_(std::move(deviceName)), renderer_(std::move(renderer)),
      width_(width), height_(height) {}

HRESULT Direct3DRMDevice::CreateDeferred(std::shared_ptr<DirectDrawClipper> clipper, std::string deviceName,
                                         RendererMaker makeRenderer, int width, int height,
                                         std::shared_ptr<Direct3DRMDevice>& out) {
  std::shared_ptr<Direct3DRMDevice> device;
  // The device is built without a renderer, and the maker is stored only once the DIB and DC
  // exist, so a failed Create leaves nothing to run.
  const HRESULT hr = Create(std::move(clipper), std::move(deviceName), nullptr, width, height, device);
  if (FAILED(hr)) return hr;
  device->makeRenderer_ = std::move(makeRenderer);
  out = std::move(device);
  return hr;
}

HRESULT Direct3DRMDevice::Create(std::shared_ptr<DirectDrawClipper> clipper, std::string deviceName,
                                 std::unique_ptr<GlRenderer> renderer, int width, int height,
                                 std::shared_ptr<Direct3DRMDevice>& out) {
  auto device = std::make_shared<Direct3DRMDevice>(std::move(clipper), std::move(deviceName), std::move(renderer),
                                                   width, height);
  gdi::BITMAPINFO info;
  info.bmiHeader.biSize = 40;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down, as the renderer reads back
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = gdi::BI_RGB;
  void* bits = nullptr;
  device->bitmap_ = gdi::CreateDIBSection(0, &info, gdi::DIB_RGB_COLORS, &bits);
  device->memoryDc_ = gdi::CreateCompatibleDC(0);
  // On failure the partly built device is dropped, and its destructor frees whichever of the
  // bitmap and the DC were made.
  if (!device->bitmap_ || !bits || !device->memoryDc_) return E_OUTOFMEMORY;
  device->bits_ = static_cast<uint32_t*>(bits);
  device->previousBitmap_ = gdi::SelectObject(device->memoryDc_, device->bitmap_);
  out = std::move(device);
  return D3DRM_OK;
}

Direct3DRMDevice::~Direct3DRMDevice() {
  if (memoryDc_) {
    // The original bitmap goes back into the DC before the DC is deleted, and the DIB section is
    // deleted last, once no DC holds it.
    if (previousBitmap_) gdi::SelectObject(memoryDc_, previousBitmap_);
    gdi::DeleteDC(memoryDc_);
  }
  if (bitmap_) gdi::DeleteObject(bitmap_);
}

HRESULT Direct3DRMDevice::SetQuality(D3DRMRENDERQUALITY quality) {
  // Each of the three fields is masked out and compared with its highest allowed value. One field
  // out of range rejects the whole value and keeps the old quality.
  if ((quality & D3DRMSHADE_MASK) > D3DRMSHADE_PHONG || (quality & D3DRMFILL_MASK) > D3DRMFILL_SOLID ||
      (quality & D3DRMLIGHT_MASK) > D3DRMLIGHT_ON)
    return D3DRMERR_BADVALUE;
  options_.quality = quality;
  return D3DRM_OK;
}

HRESULT Direct3DRMDevice::SetRenderMode(uint32_t mode) {
  // Any bit outside the two transparency flags rejects the mode; zero, with neither flag, is
  // accepted.
  if (mode & ~(D3DRMRENDERMODE_BLENDEDTRANSPARENCY | D3DRMRENDERMODE_SORTEDTRANSPARENCY)) return D3DRMERR_BADVALUE;
  options_.renderMode = mode;
  return D3DRM_OK;
}

HRESULT Direct3DRMDevice::SetTextureQuality(D3DRMTEXTUREQUALITY quality) {
  if (quality < D3DRMTEXTURE_NEAREST || quality > D3DRMTEXTURE_LINEARMIPLINEAR) return D3DRMERR_BADVALUE;
  options_.textureQuality = quality;
  return D3DRM_OK;
}

HRESULT Direct3DRMDevice::SetDither(bool) { return D3DRM_OK; }

HRESULT Direct3DRMDevice::SetShades(uint32_t shades) {
  return shades == 0 ? D3DRMERR_BADVALUE : D3DRM_OK;
}

HRESULT Direct3DRMDevice::SetRenderState(uint32_t, uint32_t, uint32_t) { return D3DRM_OK; }

GlRenderer* Direct3DRMDevice::Renderer() {
  if (!renderer_ && makeRenderer_) {
    // The maker is moved out and cleared before it runs, so it runs only once. If it returns
    // nullptr, later calls return nullptr too instead of trying again.
    const RendererMaker make = std::move(makeRenderer_);
    makeRenderer_ = nullptr;
    renderer_ = make();
  }
  return renderer_.get();
}

const uint32_t* Direct3DRMDevice::Frame() {
  if (frameStale_) {
    // Without a renderer the frame stays as the DIB section began: black.
    if (GlRenderer* renderer = Renderer()) renderer->ReadFrame(bits_);
    // The flag is cleared whether or not a renderer was read, so repeated Update or ReadFrame
    // calls on an unchanged frame do no further readback.
    frameStale_ = false;
  }
  return bits_;
}

HRESULT Direct3DRMDevice::ReadFrame(std::vector<uint32_t>& out) {
  const uint32_t* frame = Frame();
  out.assign(frame, frame + static_cast<size_t>(width_) * static_cast<size_t>(height_));
  return D3DRM_OK;
}

HRESULT Direct3DRMDevice::Update() {
  HWND hwnd = 0;
  if (FAILED(clipper_->GetHWnd(hwnd))) return DDERR_NOCLIPPERATTACHED;
  if (!win::IsWindow(hwnd)) return DDERR_INVALIDOBJECT;
  const win32::HDC dc = win::GetDC(hwnd);
  if (!dc) return DDERR_INVALIDOBJECT;
  bool copied = true;
  GlRenderer* renderer = Renderer();
  if (const gdi::DirectArea area = gdi::GetDirectArea(dc, 0, 0, width_, height_); area.surface && renderer) {
    // Read back straight onto the window where it shows whole: no copy
    // in between (the device's own copy is read when asked for).
    auto* rows = reinterpret_cast<uint32_t*>(area.surface->Row(area.rect.top)) + area.rect.left;
    // Stride is in bytes and ReadFrame takes pixels per row, hence the division by 4. This path
    // leaves bits_ and frameStale_ as they were, so a later ReadFrame still reads from the
    // renderer.
    renderer->ReadFrame(rows, area.surface->Stride() / 4);
    area.surface->Touch(area.rect);
  } else {
    Frame();
    // Frame() refreshes the DIB first if it is stale; copied is false only when the blit fails.
    copied = gdi::BitBlt(dc, 0, 0, width_, height_, memoryDc_, 0, 0, gdi::SRCCOPY);
  }
  win::ReleaseDC(hwnd, dc);
  return copied ? D3DRM_OK : DDERR_INVALIDOBJECT;
}

}  // namespace rm
