/*
 * Creates the retained-mode objects, checking their arguments before anything is built. One
 * SearchPath object is shared by this object and every mesh builder it makes, so later search path
 * edits reach builders already made. Device creation picks an entry from DeviceCatalog. It then
 * builds the renderer at once, or, for a software device whose prepared renderer is still pending,
 * gives the device a maker to run on first use.
 */
#include "platform/rm/Direct3DRM.h"

#include "platform/rm/Color.h"
#include "platform/rm/DeviceCatalog.h"
#include "platform/rm/Direct3DRMDevice.h"
#include "platform/rm/Direct3DRMFrame.h"
#include "platform/rm/Direct3DRMLight.h"
#include "platform/rm/Direct3DRMMaterial.h"
#include "platform/rm/Direct3DRMMeshBuilder.h"
#include "platform/rm/Direct3DRMTexture.h"
#include "platform/rm/Direct3DRMViewport.h"
#include "platform/rm/DirectDraw.h"
#include "platform/rm/EglContext.h"
#include "platform/rm/FilePaths.h"
#include "platform/rm/PreparedRenderer.h"
#include "platform/rm/SearchPath.h"
#include "platform/win/Window.h"

namespace rm {

HRESULT Direct3DRMCreate(std::shared_ptr<Direct3DRM>& out) {
  out = std::make_shared<Direct3DRM>();
  return D3DRM_OK;
}

Direct3DRM::Direct3DRM() : searchPath_(std::make_shared<SearchPath>()) {}
Direct3DRM::~Direct3DRM() = default;

HRESULT Direct3DRM::CreateFrame(const std::shared_ptr<Direct3DRMFrame>& parent, std::shared_ptr<Direct3DRMFrame>& out) {
  return Direct3DRMFrame::Create(parent, out);
}

HRESULT Direct3DRM::CreateMeshBuilder(std::shared_ptr<Direct3DRMMeshBuilder>& out) {
  out = std::make_shared<Direct3DRMMeshBuilder>(searchPath_);
  return D3DRM_OK;
}

HRESULT Direct3DRM::CreateMaterial(D3DVALUE power, std::shared_ptr<Direct3DRMMaterial>& out) {
  if (!IsFinite(power)) return D3DRMERR_BADVALUE;
  out = std::make_shared<Direct3DRMMaterial>(power);
  return D3DRM_OK;
}

HRESULT Direct3DRM::CreateLight(D3DRMLIGHTTYPE type, D3DCOLOR color, std::shared_ptr<Direct3DRMLight>& out) {
  if (!Direct3DRMLight::SupportedType(type)) return D3DRMERR_BADTYPE;
  out = std::make_shared<Direct3DRMLight>(type, color);
  return D3DRM_OK;
}

HRESULT Direct3DRM::CreateLightRGB(D3DRMLIGHTTYPE type, D3DVALUE red, D3DVALUE green, D3DVALUE blue,
                                   std::shared_ptr<Direct3DRMLight>& out) {
  // D3DRMCreateColorRGB clamps the channels, so out-of-range values still give a light; only the
  // type can fail.
  return CreateLight(type, D3DRMCreateColorRGB(red, green, blue), out);
}

HRESULT Direct3DRM::LoadTexture(const std::string& path, std::shared_ptr<Direct3DRMTexture>& out) {
  auto file = ResolveFile(path);
  // The path as given is tried first, and only when it does not resolve is it looked up in the
  // search path's folders.
  if (!file) file = FindInSearchPath(path, searchPath_->folders);
  if (!file) return D3DRMERR_FILENOTFOUND;
  return Direct3DRMTexture::FromFile(*file, path, out);
}

HRESULT Direct3DRM::SetSearchPath(const std::string& folders) {
  searchPath_->folders = folders;
  return D3DRM_OK;
}

HRESULT Direct3DRM::AddSearchPath(const std::string& folder) {
  // A ';' goes in only between folders: starting from empty, adding "a" then "b" gives "a;b".
  if (!searchPath_->folders.empty()) searchPath_->folders += ';';
  searchPath_->folders += folder;
  return D3DRM_OK;
}

HRESULT Direct3DRM::GetSearchPath(std::string& out) const {
  out = searchPath_->folders;
  return D3DRM_OK;
}

HRESULT Direct3DRM::SetDefaultTextureColors(uint32_t) { return D3DRM_OK; }
HRESULT Direct3DRM::SetDefaultTextureShades(uint32_t) { return D3DRM_OK; }

HRESULT Direct3DRM::CreateDeviceFromClipper(const std::shared_ptr<DirectDrawClipper>& clipper, const GUID* guid,
                                            int width, int height, std::shared_ptr<Direct3DRMDevice>& out) {
  HWND hwnd = 0;
  // The clipper must report the handle of a window that still exists.
  if (!clipper || FAILED(clipper->GetHWnd(hwnd)) || !win::IsWindow(hwnd)) return D3DRMERR_BADOBJECT;
  if (width <= 0 || height <= 0 || width > kMaxDeviceSide || height > kMaxDeviceSide) return D3DRMERR_BADVALUE;
  // A null guid becomes the all-zero one, which Find turns into the default device.
  const auto device = DeviceCatalog::Find(guid ? *guid : GUID{});
  if (!device || !device->open) return D3DRMERR_BADDEVICE;
  // The lambda copies the opener, the device kind and the size, so it stays valid after device
  // goes out of scope, as it must for a deferred device. A software device takes a prepared
  // renderer of this size when there is one. Otherwise, and always for hardware, a fresh context
  // is opened and wrapped.
  const auto make = [open = device->open, hardware = device->hardware, width, height] {
    auto renderer = hardware ? nullptr : TakePreparedRenderer(width, height);
    return renderer ? std::move(renderer) : GlRenderer::Create(open(), width, height);
  };
  // While the renderer is still being prepared, taking it waits for the
  // first frame rather than holding up the caller now.
  if (!device->hardware && PreparedRendererPending()) {
    // The size is announced to the preparation before the call returns a device whose maker runs
    // later.
    WantPreparedRenderer(width, height);
    return Direct3DRMDevice::CreateDeferred(clipper, device->name, make, width, height, out);
  }
  auto renderer = make();
  // A renderer that cannot be made fails the call here, rather than leaving a device without one.
  if (!renderer) return D3DRMERR_BADDEVICE;
  return Direct3DRMDevice::Create(clipper, device->name, std::move(renderer), width, height, out);
}

HRESULT Direct3DRM::CreateViewport(const std::shared_ptr<Direct3DRMDevice>& device,
                                   const std::shared_ptr<Direct3DRMFrame>& camera, int x, int y, int width, int height,
                                   std::shared_ptr<Direct3DRMViewport>& out) {
  if (!device || !camera) return D3DRMERR_BADOBJECT;
  // The sums widen to 64 bits so x + width cannot overflow. The viewport must lie wholly inside
  // the device: x 600 with width 100 fails on a 640-wide device.
  if (x < 0 || y < 0 || width <= 0 || height <= 0 || int64_t{x} + width > device->GetWidth() ||
      int64_t{y} + height > device->GetHeight())
    return D3DRMERR_BADVALUE;
  out = std::make_shared<Direct3DRMViewport>(device, camera, x, y, width, height);
  return D3DRM_OK;
}

}  // namespace rm
