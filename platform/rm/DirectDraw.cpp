/*
 * Provides the DirectDraw entry points as plain objects. DirectDrawCreate accepts only the default
 * driver, QueryDirect3D yields a Direct3D whose EnumDevices reports the devices of DeviceCatalog,
 * and the clipper only remembers a window handle.
 */
#include "platform/rm/DirectDraw.h"

#include "platform/rm/DeviceCatalog.h"

namespace rm {

HRESULT Direct3D::EnumDevices(const D3DENUMDEVICESCALLBACK& callback) const {
  if (!callback) return DDERR_INVALIDPARAMS;
  for (const DeviceCandidate& d : DeviceCatalog::Devices()) {
    D3DDEVICEDESC implemented;
    implemented.dcmColorModel = D3DCOLOR_RGB;
    implemented.dwDeviceRenderBitDepth = DDBD_16 | DDBD_24 | DDBD_32;
    implemented.dwDeviceZBufferBitDepth = DDBD_24 | DDBD_32;
    const D3DDEVICEDESC none;
    // Each device gets the same implemented description. It goes in the hardware slot for hardware
    // devices and in the emulation slot otherwise, and the other slot gets a default description.
    const int32_t answer = d.hardware ? callback(d.guid, d.description, d.name, implemented, none)
                                      : callback(d.guid, d.description, d.name, none, implemented);
    if (answer == D3DENUMRET_CANCEL) break;
  }
  return D3D_OK;
}

HRESULT DirectDrawClipper::SetHWnd(uint32_t, HWND hwnd) {
  hwnd_ = hwnd;
  return DD_OK;
}

HRESULT DirectDrawClipper::GetHWnd(HWND& out) const {
  out = hwnd_;
  // out is written even when no window was set, and the result then reports that.
  return hwnd_ ? DD_OK : DDERR_NOCLIPPERATTACHED;
}

HRESULT DirectDraw::QueryDirect3D(std::shared_ptr<Direct3D>& out) const {
  out = std::make_shared<Direct3D>();
  return DD_OK;
}

HRESULT DirectDraw::CreateClipper(uint32_t flags, std::shared_ptr<DirectDrawClipper>& out) const {
  return DirectDrawCreateClipper(flags, out);
}

HRESULT DirectDrawCreate(const GUID* guid, std::shared_ptr<DirectDraw>& out) {
  if (guid && !guid->IsZero()) return DDERR_INVALIDPARAMS;
  out = std::make_shared<DirectDraw>();
  return DD_OK;
}

HRESULT DirectDrawCreateClipper(uint32_t, std::shared_ptr<DirectDrawClipper>& out) {
  out = std::make_shared<DirectDrawClipper>();
  return DD_OK;
}

}  // namespace rm
