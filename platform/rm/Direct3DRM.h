// The retained-mode object: makes frames, mesh builders, materials, lights,
// textures, devices and viewports. Several may exist at once, and what one
// makes may be used in the scene of another.
#pragma once

#include <memory>
#include <string>

#include "platform/rm/RmTypes.h"

namespace rm {

class Direct3DRMDevice;
class Direct3DRMFrame;
class Direct3DRMLight;
class Direct3DRMMaterial;
class Direct3DRMMeshBuilder;
class Direct3DRMTexture;
class Direct3DRMViewport;
class DirectDrawClipper;
struct SearchPath;

class Direct3DRM {
 public:
  Direct3DRM();
  ~Direct3DRM();
  Direct3DRM(const Direct3DRM&) = delete;
  Direct3DRM& operator=(const Direct3DRM&) = delete;

  HRESULT CreateFrame(const std::shared_ptr<Direct3DRMFrame>& parent, std::shared_ptr<Direct3DRMFrame>& out);
  HRESULT CreateMeshBuilder(std::shared_ptr<Direct3DRMMeshBuilder>& out);
  HRESULT CreateMaterial(D3DVALUE power, std::shared_ptr<Direct3DRMMaterial>& out);
  // Ambient and directional lights; D3DRMERR_BADTYPE for the others.
  HRESULT CreateLight(D3DRMLIGHTTYPE type, D3DCOLOR color, std::shared_ptr<Direct3DRMLight>& out);
  HRESULT CreateLightRGB(D3DRMLIGHTTYPE type, D3DVALUE red, D3DVALUE green, D3DVALUE blue,
                         std::shared_ptr<Direct3DRMLight>& out);
  // A texture from a BMP file. The path is taken as given ('\' separators and
  // another letter case are tolerated); a plain name is also looked for in
  // the search path. The texture's name is the path as given.
  HRESULT LoadTexture(const std::string& path, std::shared_ptr<Direct3DRMTexture>& out);

  // Folders separated by ';' where .x files loaded by this object's mesh
  // builders find their textures.
  HRESULT SetSearchPath(const std::string& folders);
  HRESULT AddSearchPath(const std::string& folder);
  HRESULT GetSearchPath(std::string& out) const;
  // Accepted for compatibility; textures are always drawn in full colour.
  HRESULT SetDefaultTextureColors(uint32_t colors);
  HRESULT SetDefaultTextureShades(uint32_t shades);

  // A device of width x height pixels for the clipper's window; guid names a
  // device of the enumeration, an empty or all-zero one the default device.
  HRESULT CreateDeviceFromClipper(const std::shared_ptr<DirectDrawClipper>& clipper, const GUID* guid, int width,
                                  int height, std::shared_ptr<Direct3DRMDevice>& out);
  HRESULT CreateViewport(const std::shared_ptr<Direct3DRMDevice>& device, const std::shared_ptr<Direct3DRMFrame>& camera,
                         int x, int y, int width, int height, std::shared_ptr<Direct3DRMViewport>& out);

  static constexpr int kMaxDeviceSide = 8192;

 private:
  std::shared_ptr<SearchPath> searchPath_;
};

HRESULT Direct3DRMCreate(std::shared_ptr<Direct3DRM>& out);

}  // namespace rm
