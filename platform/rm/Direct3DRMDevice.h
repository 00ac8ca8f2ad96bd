// A rendering device of a fixed size bound to a window through a clipper.
// Viewports draw into its off-screen frame; Update shows the last frame in
// the window, where GDI can then draw over it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/rm/Direct3DRMObject.h"
#include "platform/rm/GlRenderer.h"

namespace rm {

class DirectDrawClipper;

class Direct3DRMDevice : public Direct3DRMObject {
 public:
  Direct3DRMDevice(std::shared_ptr<DirectDrawClipper> clipper, std::string deviceName,
                   std::unique_ptr<GlRenderer> renderer, int width, int height);

  // Fill mode, lighting on or off and shading (flat and Phong draw as Gouraud).
  HRESULT SetQuality(D3DRMRENDERQUALITY quality);
  D3DRMRENDERQUALITY GetQuality() const { return options_.quality; }
  // Blended and sorted transparency flags.
  HRESULT SetRenderMode(uint32_t mode);
  uint32_t GetRenderMode() const { return options_.renderMode; }
  HRESULT SetTextureQuality(D3DRMTEXTUREQUALITY quality);
  D3DRMTEXTUREQUALITY GetTextureQuality() const { return D3DRMTEXTUREQUALITY(options_.textureQuality); }
  // Requests kept for the caller to read back; they do not change a 32-bit frame.
  HRESULT SetDither(bool on);
  bool GetDither() const { return dither_; }
  HRESULT SetShades(uint32_t shades);
  uint32_t GetShades() const { return shades_; }
  HRESULT SetRenderState(uint32_t state, uint32_t value, uint32_t flags);

  uint32_t GetWidth() const { return static_cast<uint32_t>(width_); }
  uint32_t GetHeight() const { return static_cast<uint32_t>(height_); }
  const std::string& GetDeviceName() const { return name_; }

  // Copies the last frame to the clipper's window at (0, 0).
  HRESULT Update();
  // The frame as Update would show it: 0x00RRGGBB, top row first.
  HRESULT ReadFrame(std::vector<uint32_t>& out);

  // For viewports.
  GlRenderer& Renderer() { return *renderer_; }
  const RenderOptions& Options() const { return options_; }
  void FrameChanged() { frameStale_ = true; }

 private:
  const std::vector<uint32_t>& Frame();  // read back once per rendered frame

  std::shared_ptr<DirectDrawClipper> clipper_;
  std::string name_;
  std::unique_ptr<GlRenderer> renderer_;
  int width_, height_;
  RenderOptions options_;
  bool dither_ = false;
  uint32_t shades_ = 32;
  std::vector<uint32_t> frame_;
  bool frameStale_ = true;
};

}  // namespace rm
