// An off-screen OpenGL 3.3 core context made with EGL and no window surface:
// on a hardware EGL device, or on Mesa's software rasteriser. Displays are
// initialised once per process and kept; contexts end with their object.
#pragma once

#include <memory>
#include <string>

namespace rm {

class EglContext {
 public:
  // The software rasteriser: Mesa's software EGL device, else its
  // surfaceless platform; nullptr when EGL or the driver is unavailable.
  // Safe beside other threads (it changes no environment).
  static std::unique_ptr<EglContext> OpenSoftware();
  // Tests: OpenSoftware behaves as on a machine without the software device.
  static void HideSoftwareDeviceForTests(bool hidden);
  // The first EGL device that is not a software renderer; nullptr if none.
  static std::unique_ptr<EglContext> OpenHardware();
  // Whether OpenHardware can succeed on this machine (probed once).
  static bool HardwarePresent();

  ~EglContext();
  EglContext(const EglContext&) = delete;
  EglContext& operator=(const EglContext&) = delete;

  bool MakeCurrent() const;
  // Not current on the calling thread any more (when it was).
  void Unbind() const;
  const std::string& Renderer() const { return renderer_; }
  // glClipControl is available, so depth can run from 1 at the front plane
  // to 0 at the back in a float buffer.
  bool ClipControl() const { return clipControl_; }

 private:
  EglContext(void* display, void* context);
  static std::unique_ptr<EglContext> OnDisplay(void* display);

  void* display_;
  void* context_;
  std::string renderer_;
  bool clipControl_ = false;
};

}  // namespace rm
