// The DirectDraw objects the 3D view needs: the DirectDraw object with its
// Direct3D interface (device enumeration) and the clipper that binds a device
// to a window.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/rm/RmTypes.h"

namespace rm {

// Called for each device: identifier, description, name, the hardware and the
// software-emulation description (the one that does not apply has colour
// model D3DCOLOR_NONE). Answer D3DENUMRET_OK to go on, D3DENUMRET_CANCEL to stop.
using D3DENUMDEVICESCALLBACK = std::function<int32_t(const GUID& guid, const std::string& description,
                                                     const std::string& name, const D3DDEVICEDESC& hardware,
                                                     const D3DDEVICEDESC& emulation)>;

class Direct3D {
 public:
  HRESULT EnumDevices(const D3DENUMDEVICESCALLBACK& callback) const;
};

class DirectDrawClipper {
 public:
  HRESULT SetHWnd(uint32_t flags, HWND hwnd);
  HRESULT GetHWnd(HWND& out) const;

 private:
  HWND hwnd_ = 0;
};

class DirectDraw {
 public:
  HRESULT QueryDirect3D(std::shared_ptr<Direct3D>& out) const;
  HRESULT CreateClipper(uint32_t flags, std::shared_ptr<DirectDrawClipper>& out) const;
};

// guid: empty or all-zero for the default driver, the only one there is.
HRESULT DirectDrawCreate(const GUID* guid, std::shared_ptr<DirectDraw>& out);
HRESULT DirectDrawCreateClipper(uint32_t flags, std::shared_ptr<DirectDrawClipper>& out);

}  // namespace rm
