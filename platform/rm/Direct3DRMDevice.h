// A rendering device of a fixed size bound to a window through a clipper.
// Viewports draw into its off-screen frame; the frame is read back into a
// DIB section, and Update copies that onto the window through a device
// context, where GDI can then draw over it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/WinTypes.h"
#include "platform/rm/Direct3DRMObject.h"
#include "platform/rm/GlRenderer.h"

namespace rm {

class DirectDrawClipper;

class Direct3DRMDevice : public Direct3DRMObject {
 public:
  static HRESULT Create(std::shared_ptr<DirectDrawClipper> clipper, std::string deviceName,
                        std::unique_ptr<GlRenderer> renderer, int width, int height,
                        std::shared_ptr<Direct3DRMDevice>& out);
  // The same with the renderer made when it is first needed (the first
  // frame drawn or read), so that making it waits for nothing before then.
  using RendererMaker = std::function<std::unique_ptr<GlRenderer>()>;
  static HRESULT CreateDeferred(std::shared_ptr<DirectDrawClipper> clipper, std::string deviceName,
                                RendererMaker makeRenderer, int width, int height,
                                std::shared_ptr<Direct3DRMDevice>& out);
  ~Direct3DRMDevice() override;

  // Fill mode, lighting on or off and shading (flat and Phong draw as Gouraud).
  HRESULT SetQuality(D3DRMRENDERQUALITY quality);
  D3DRMRENDERQUALITY GetQuality() const { return options_.quality; }
  // Blended and sorted transparency flags.
  HRESULT SetRenderMode(uint32_t mode);
  uint32_t GetRenderMode() const { return options_.renderMode; }
  HRESULT SetTextureQuality(D3DRMTEXTUREQUALITY quality);
  // Accepted and not kept: they do not change a 32-bit frame.
  HRESULT SetDither(bool on);
  HRESULT SetShades(uint32_t shades);
  HRESULT SetRenderState(uint32_t state, uint32_t value, uint32_t flags);

  uint32_t GetWidth() const { return static_cast<uint32_t>(width_); }
  uint32_t GetHeight() const { return static_cast<uint32_t>(height_); }
  const std::string& GetDeviceName() const { return name_; }

  // Copies the last frame to the client area of the clipper's window at (0, 0).
  HRESULT Update();
  // The frame as Update shows it: 0x00RRGGBB, top row first.
  HRESULT ReadFrame(std::vector<uint32_t>& out);

  // For viewports: nullptr when a deferred renderer could not be made.
  GlRenderer* Renderer();
  const RenderOptions& Options() const { return options_; }
  void FrameChanged() { frameStale_ = true; }

  Direct3DRMDevice(std::shared_ptr<DirectDrawClipper> clipper, std::string deviceName,
                   std::unique_ptr<GlRenderer> renderer, int width, int height);  // use Create

 private:
  const uint32_t* Frame();  // read back once per rendered frame

  std::shared_ptr<DirectDrawClipper> clipper_;
  std::string name_;
  std::unique_ptr<GlRenderer> renderer_;
  RendererMaker makeRenderer_;
  int width_, height_;
  RenderOptions options_;
  bool frameStale_ = true;
  // The frame's home: a 32-bit top-down DIB section selected into a memory DC.
  win32::HDC memoryDc_ = 0;
  win32::HBITMAP bitmap_ = 0;
  win32::HGDIOBJ previousBitmap_ = 0;
  uint32_t* bits_ = nullptr;
};

}  // namespace rm
